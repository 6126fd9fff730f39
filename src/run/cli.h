// The command line: `glyphwain [options] macttf outputname` read from its
// arguments, run through the file layer into a file sink, with its exit
// status. The program around the library.
#pragma once
#include "base/log.h"

// One whole run, printing to log; returns the exit status: 0 after
// "complete", 2 after the usage text, 1 after any other error.
int run_main(int argc, char **argv, logbuf &log);
