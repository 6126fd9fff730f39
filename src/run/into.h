// --into=DIR: every file of the inputs converted as --all-faces converts
// it, to DIR/<its path below the folder argument>-<face name>..., up to
// --jobs files at once, with a summary, a progress bar on a terminal and
// the report --report asks for.
#pragma once
#include "base/log.h"
#include "run/ctx.h"

// The whole run of o (o.into set), printing to log; returns the exit
// status: 0 when every file converted or held no font, else 1.
int run_into(const run_opts &o, logbuf &log);
