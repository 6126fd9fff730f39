// The state of one run, owned here and handed down: each phase takes the
// parts it uses.
#pragma once
#include <string>
#include "base/log.h"
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/plan.h"

struct run_opts {
    bool be = false;   // -be
    int jobs = 0;      // --jobs=N; 0 until the default is chosen
    std::string ifn;   // input path
    std::string ofn;   // output base name
};

struct run_ctx {
    run_opts opt;
    sfnt_font font;    // the input and the sfnt found in it
    tbl_plan plan;
    ofile out;         // the TrueType output while it is written
    logbuf &log;
};
