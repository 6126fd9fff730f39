#include "run/file_in.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "run/faces.h"
#include "run/zip_fork.h"
#include "sfnt_in/locate.h"

namespace {
constexpr char inp_err[] = "cannot open inp-file";

// Why try_open found no file it may read: an errno value, or this for a
// FIFO, socket or device.
constexpr int not_regular = -1;

const char *open_why(int err)
{
    return err == not_regular ? "not a regular file" : std::strerror(err);
}

// A regular file, opened.
struct opened {
    unique_fd fd;
    uint64_t size = 0;
};

// Opens path if it is a regular file; no fd otherwise, and why in err. The
// open does not wait: a FIFO would block it until a writer came.
opened try_open(const std::string &path, int &err)
{
    opened in;
    unique_fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        // ENXIO: a socket, or a device without its driver.
        err = errno == ENXIO ? not_regular : errno;
        return in;
    }
    struct stat st{};
    int fl = 0;
    if (fstat(fd.get(), &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : not_regular;
    else if ((fl = fcntl(fd.get(), F_GETFL)) < 0 ||
             fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK) != 0)
        err = errno;
    else
        err = 0;
    if (err != 0)
        return in;
    in.fd = std::move(fd);
    in.size = static_cast<uint64_t>(st.st_size);
    return in;
}

// The AppleDouble file that macOS (._name) or netatalk (.AppleDouble/name)
// keeps beside a file whose resource fork it holds, else the one a Mac zip
// keeps in a __MACOSX folder above it, if there is one. One that is there
// but is a FIFO, socket or device ends the run.
opened companion(const std::string &ifn, logbuf &log)
{
    const size_t slash = ifn.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : ifn.substr(0, slash + 1);
    const std::string name = ifn.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> paths{dir + "._" + name, dir + ".AppleDouble/" + name};
    for (std::string &p : macosx_paths(ifn))
        paths.push_back(std::move(p));
    for (const std::string &p : paths) {
        int err;
        opened c = try_open(p, err);
        if (c.fd)
            return c;
        if (err == not_regular) {
            ldiag(log, "%s: %s", p.c_str(), open_why(err));
            quit(inp_err);
        }
    }
    return opened{};
}

// Makes in the run's input, closing the one before it.
void take_input(run_ctx &c, opened in)
{
    c.file = inp_file{in.fd.get(), in.size};
    c.file_fd = std::move(in.fd);
}

void swap_input(run_ctx &c, opened in)
{
    drop_faces(c.faces);
    take_input(c, std::move(in));
    find_faces(c.file, c.faces);
}

// Opens the input and finds its faces. An empty file, or one that holds no
// font at all, stands for the AppleDouble companion beside it when there
// is one: a suitcase copied to a foreign file system keeps its fork there.
}

void open_inp(run_ctx &c)
{
    int err;
    take_input(c, try_open(c.opt.ifn, err));
    if (c.file.fd < 0) {
        ldiag(c.log, "%s: %s", c.opt.ifn.c_str(), open_why(err));
        quit(inp_err);
    }
    if (c.file.size == 0) {
        opened cp = companion(c.opt.ifn, c.log);
        if (cp.fd)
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
    find_faces(c.file, c.faces);
    gather_faces(c.file, c.faces, c.all);
    if (c.all.sfnt.empty() && c.all.classic.empty()) {
        opened cp = companion(c.opt.ifn, c.log);
        if (cp.fd && cp.size > 0) {
            swap_input(c, std::move(cp));
            gather_faces(c.file, c.faces, c.all);
        }
    }
}


std::optional<run_end> convert_path(run_ctx &c)
{
    // No output may replace the input, or the companion read for it.
    auto *files = dynamic_cast<glyphwain::file_sink *>(&c.sink);
    if (files)
        files->guard(c.opt.ifn);
    open_inp(c);
    if (files)
        files->guard(c.file.fd);
    return convert_faces(c);
}

namespace glyphwain {

result convert_file(const std::string &path, const options &o, sink &s)
{
    logbuf log;
    std::vector<face_result> faces;
    run_ctx c{.opt = opts_of(o), .file_fd = {}, .file = {}, .faces = {}, .all = {}, .log = log,
              .sink = s, .results = &faces};
    c.opt.ifn = path;
    return run_result(c, run_caught([&c] { return convert_path(c); }));
}

}
