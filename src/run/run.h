// The command line: its options and input, around the core (convert.cpp)
// and the file sink, and how the end of a run becomes its last line and
// exit status.
#pragma once
#include <string>
#include "base/log.h"
#include "base/quit.h"
#include "run/args.h"

// Prints "error : msg", and the diagnostic, when there is one, on the
// error stream: how a run, or a face of --all-faces, says it failed.
void say_error(const std::string &msg, const std::string &diag, logbuf &log);

// Prints the line that ends a run, "error : msg" or "complete" for the
// empty message, and returns the exit status: 0 after "complete", 2 after
// the usage text, 1 after any other error.
int end_run(const run_end &q, logbuf &log);

// One whole run of `glyphwain [options] macttf outputname`, printing to
// log; returns the exit status.
int run_main(int argc, char **argv, logbuf &log);
