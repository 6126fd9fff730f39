// The state of one run, owned here and handed down: each phase takes the
// parts it uses.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "base/quit.h"
#include "container/face.h"
#include "run/faces.h"
#include "platform/fd.h"
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/plan.h"

// A file whose faces were counted and named before its run, and that holds
// others when it is read again.
inline constexpr char changed_err[] = "inp-file changed while the run read it";

enum run_what { rw_convert, rw_list, rw_help, rw_version };

struct run_opts {
    run_what what = rw_convert;
    bool be = false;     // -be
    bool bdf = false;    // --bdf
    bool all_tables = false;   // --all-tables
    int jobs = 0;        // --jobs=N; 0 until the default is chosen
    std::string face;    // --face=N or --face=NAME; empty: the default face
    bool all_faces = false;    // --all-faces
    bool outline = false; // --outline
    bool woff2 = false;  // --woff2
    std::string ifn;     // input path
    std::string ofn;     // output base name
    std::string into;    // --into=DIR: every input below DIR; empty without it
    std::vector<std::string> inputs;   // --into's INPUT operands
    bool quiet = false;  // --quiet: each file's first and last line alone
    std::string report;  // --report=FILE.json; empty without it
};

struct run_ctx {
    run_opts opt;
    unique_fd file_fd; // the input's descriptor, when it is a file
    inp_file file;     // the input as opened (or its companion)
    face_set found;    // the containers found in it
    all_faces faces;   // its faces, numbered
    logbuf &log;
    glyphwain::sink &sink;   // where every output goes
    // How each face ended, for a caller of the library that asked; null
    // for the command line, which only prints it.
    std::vector<glyphwain::face_result> *results = nullptr;
    // --all-faces: the face names, when settled before the run with those
    // of other files (--into); null: the run settles its own.
    const std::vector<std::string> *names = nullptr;
};

// The run of c's options over the faces found in c.file: the --list lines,
// or the chosen face's outputs. Returns how a conversion ended, nothing
// after --list; a face that stops on bad input ends it with quit.
std::optional<run_end> convert_faces(run_ctx &c);

// Prints "error : msg", and the diagnostic, when there is one, on the
// error stream: how a run, or a face of --all-faces, says it failed.
void say_error(const std::string &msg, const std::string &diag, logbuf &log);

// Prints the line that ends a run, "error : msg" or "complete" for the
// empty message, and returns the exit status: 0 after "complete", else 1.
int end_run(const run_end &q, logbuf &log);

// Ends a run as q says: the sink keeps the outputs of a complete run (one
// it cannot keep makes it fail) and drops those of any other. Prints the
// last line and returns the exit status, as end_run.
int end_conv(run_ctx &c, const run_end &q);

// The run's options from the library's.
run_opts opts_of(const glyphwain::options &o);

// What a conversion that ended as e (nothing after --list) returns: the
// sink finished, the exit status, the lines and the diagnostics.
glyphwain::result run_result(run_ctx &c, const std::optional<run_end> &e);

// The jobs a run takes when --jobs does not say, and the most it takes. A
// build without threads (GW_ONE_THREAD: the web build) takes one whatever
// --jobs says, and so never starts a thread.
int default_jobs();
#ifdef GW_ONE_THREAD
inline constexpr int jobs_max = 1;
#else
inline constexpr int jobs_max = 64;
#endif
