#include <cstdio>
#include "run/cli.h"
#include "sink/tmp_reg.h"

int main(int argc, char **argv)
{
    tmp_reg_on_signals();
    logbuf log{stdout, {}, stderr, {}};
    return run_main(argc, argv, log);
}
