// The state of one run, owned here and handed down: each phase takes the
// parts it uses.
#pragma once
#include <optional>
#include <string>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "base/quit.h"
#include "container/face.h"
#include "run/faces.h"
#include "platform/fd.h"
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
    bool every = false;  // --all-faces
    bool outline = false; // --outline
    std::string ifn;     // input path
    std::string ofn;     // output base name
};

struct run_ctx {
    run_opts opt;
    unique_fd file_fd; // the input's descriptor, when it is a file
    inp_file file;     // the input as opened (or its companion)
    face_set faces;    // the containers found in it
    all_faces all;     // its faces, numbered
    sfnt_font font;    // the face the run converts
    tbl_plan plan;
    ofile out;         // the TrueType output while it is written
    logbuf &log;
    glyphwain::sink &sink;   // where every output goes
};

// The run of c's options over the faces found in c.file: the --list lines,
// or the chosen face's outputs. Returns how a conversion ended, nothing
// after --list; a face that stops on bad input ends it with quit.
std::optional<run_end> convert_faces(run_ctx &c);

// Ends a run as q says: the sink keeps the outputs of a complete run (one
// it cannot keep makes it fail) and drops those of any other. Prints the
// last line and returns the exit status, as end_run.
int end_conv(run_ctx &c, const run_end &q);

// The jobs a run takes when --jobs does not say, and the most it takes.
int default_jobs();
inline constexpr int jobs_max = 64;
