/*
 * Runs the command line on real files, with stdout and stderr as its log.
 */
#include <cstdio>
#include "run/cli.h"
#include "run/file_in.h"
#include "run/into.h"
#include "sink/tmp_reg.h"

int main(int argc, char **argv)
{
    tmp_reg_on_signals();
    logbuf log{stdout, {}, stderr, {}};
    glyphwain::file_sink sink;
    return run_args(argc, argv, log, sink, convert_path, run_into);
}
