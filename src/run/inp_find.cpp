#include "run/inp_find.h"
#include <cstring>
#include "run/companion.h"
#include "run/faces.h"
#include "sfnt_in/locate.h"

namespace {
constexpr char inp_err[] = "cannot open inp-file";

const char *open_why(int err)
{
    return err == not_regular ? "not a regular file" : std::strerror(err);
}

// The first companion of the input the store has. One that is there but is
// a FIFO, socket or device ends the run.
inp_got companion(const run_ctx &c, const inp_store &st)
{
    for (const std::string &p : companion_names(c.opt.ifn, st.real)) {
        int err = 0;
        inp_got g = st.open(p, err);
        if (g.found)
            return g;
        if (err == not_regular) {
            ldiag(c.log, "%s: %s", p.c_str(), open_why(err));
            quit(inp_err);
        }
    }
    return inp_got{};
}

// Makes in the run's input, closing the one before it.
void take_input(run_ctx &c, inp_got in)
{
    c.file = in.file;
    c.file_fd = std::move(in.fd);
}

void swap_input(run_ctx &c, inp_got in)
{
    drop_faces(c.found);
    take_input(c, std::move(in));
    find_faces(c.file, c.found);
}
}

// An empty file, or one that holds no font at all, stands for the
// AppleDouble companion beside it when there is one: a suitcase copied to a
// foreign file system keeps its fork there.
void find_inp(run_ctx &c, const inp_store &st)
{
    int err = 0;
    inp_got in = st.open(c.opt.ifn, err);
    if (!in.found) {
        ldiag(c.log, "%s: %s", c.opt.ifn.c_str(), open_why(err));
        quit(inp_err);
    }
    take_input(c, std::move(in));
    if (c.file.size == 0) {
        inp_got cp = companion(c, st);
        if (cp.found)
            take_input(c, std::move(cp));
    }
    if (c.file.size == 0) {
        // Most often a suitcase's data fork, copied without its fork.
        const std::string &f = c.opt.ifn;
        const std::string nm = f.substr(f.rfind('/') + 1);
        quit(not_macttf,
             f + ": empty file; its fonts may have been in a resource fork that was lost in "
                 "copying (looked for ._" + nm + ", .AppleDouble/" + nm + " and __MACOSX/\u2026/._" +
                 nm + ")");
    }
    find_faces(c.file, c.found);
    gather_faces(c.file, c.found, c.faces);
    if (c.faces.sfnt.empty() && c.faces.classic.empty()) {
        inp_got cp = companion(c, st);
        if (cp.found && cp.file.size > 0) {
            swap_input(c, std::move(cp));
            gather_faces(c.file, c.found, c.faces);
        }
    }
}
