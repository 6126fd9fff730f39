// The command line: `glyphwain [options] macttf outputname` read from its
// arguments and run into a sink, with its exit status. The program around
// the library: the native one opens files through the file layer into a
// file sink, the web one takes files in memory into a memory sink.
#pragma once
#include <functional>
#include <optional>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "run/ctx.h"

// How a run's input is opened and converted into c.sink.
using run_conv = std::function<std::optional<run_end>(run_ctx &c)>;

// The run of --into=DIR, for a program that walks a file system; its exit
// status.
using run_into_fn = std::function<int(const run_opts &o, logbuf &log)>;

// One whole run of argv, printing to log; returns the exit status: 0 after
// "complete", 2 after the usage text, 1 after any other error. Without
// into, --into prints the usage text.
int run_args(int argc, char **argv, logbuf &log, glyphwain::sink &sink, const run_conv &conv,
             const run_into_fn &into = nullptr);
