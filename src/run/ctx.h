// The state of one run, owned here and handed down: each phase takes the
// parts it uses.
#pragma once
#include <string>
#include "base/log.h"
#include "container/face.h"
#include "run/faces.h"
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/plan.h"

enum run_what { rw_convert, rw_list, rw_help, rw_version };

struct run_opts {
    run_what what = rw_convert;
    bool be = false;     // -be
    bool bdf = false;    // --bdf
    bool all = false;    // --all-tables
    int jobs = 0;        // --jobs=N; 0 until the default is chosen
    std::string face;    // --face=N or --face=NAME; empty: the default face
    std::string ifn;     // input path
    std::string ofn;     // output base name
};

struct run_ctx {
    run_opts opt;
    inp_file file;     // the input as opened (or its companion)
    face_set faces;    // the containers found in it
    all_faces all;     // its faces, numbered
    sfnt_font font;    // the face the run converts
    tbl_plan plan;
    ofile out;         // the TrueType output while it is written
    logbuf &log;
};
