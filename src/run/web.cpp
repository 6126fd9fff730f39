// The web build's entry: what web/api.js calls in the module. A session
// holds the files a call gives, in memory the page allocated and the
// session frees, then the run's results until the page has copied them;
// ending it frees everything.
#include <emscripten.h>
#include <cstdlib>
#include "run/mem_in.h"

struct gw_session {
    std::vector<mem_file> files;   // data allocated by the page with malloc
    mem_run res;
};

extern "C" {

EMSCRIPTEN_KEEPALIVE gw_session *gw_begin()
{
    return new gw_session;
}

// Takes data (n bytes, from malloc) as the file called name.
EMSCRIPTEN_KEEPALIVE void gw_add(gw_session *s, const char *name, unsigned char *data, size_t n)
{
    s->files.push_back(mem_file{name, data, n});
}

// Runs the command line with the nopt options at opts and outputname out
// (null: none, as for --list); its exit status.
EMSCRIPTEN_KEEPALIVE int gw_run(gw_session *s, int nopt, char **opts, const char *out)
{
    s->res = run_files(s->files, std::vector<std::string>(opts, opts + nopt), out);
    for (mem_file &f : s->files)
        std::free(const_cast<unsigned char *>(f.data));
    s->files.clear();
    return s->res.status;
}

EMSCRIPTEN_KEEPALIVE const char *gw_lines(gw_session *s)
{
    return s->res.lines.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *gw_diags(gw_session *s)
{
    return s->res.diagnostics.c_str();
}

EMSCRIPTEN_KEEPALIVE int gw_outs(gw_session *s)
{
    return int(s->res.outputs.size());
}

EMSCRIPTEN_KEEPALIVE const char *gw_out_name(gw_session *s, int i)
{
    return s->res.outputs[size_t(i)].name.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *gw_out_type(gw_session *s, int i)
{
    return s->res.outputs[size_t(i)].mime.c_str();
}

EMSCRIPTEN_KEEPALIVE const unsigned char *gw_out_data(gw_session *s, int i)
{
    return s->res.outputs[size_t(i)].bytes.data();
}

EMSCRIPTEN_KEEPALIVE size_t gw_out_size(gw_session *s, int i)
{
    return s->res.outputs[size_t(i)].bytes.size();
}

// Frees the session, its files (when it did not run) and its results.
EMSCRIPTEN_KEEPALIVE void gw_end(gw_session *s)
{
    for (mem_file &f : s->files)
        std::free(const_cast<unsigned char *>(f.data));
    delete s;
}
}
