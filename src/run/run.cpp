#include "run/run.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include "run/args.h"
#include "run/ctx.h"
#include "run/faces.h"
#include "run/zip_fork.h"
#include "sfnt_in/locate.h"

void say_error(const std::string &msg, const std::string &diag, logbuf &log)
{
    lprintf(log, "error : %s\n", msg.c_str());
    if (!diag.empty())
        ldiag(log, "%s", diag.c_str());
}

int end_run(const run_end &q, logbuf &log)
{
    if (q.msg.empty()) {
        lprintf(log, "complete\n");
        return 0;
    }
    say_error(q.msg, q.diag, log);
    return q.msg == usage_txt ? 2 : 1;
}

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

// How the run ended; nothing after --help, --version and --list, which
// print no last line.
std::optional<run_end> run_seq(run_ctx &c, glyphwain::file_sink &sink, int argc, char **argv)
{
    read_args(argc, argv, c.opt, c.log);
    if (c.opt.what == rw_help) {
        lprintf(c.log, "%s", help_txt);
        return std::nullopt;
    }
    if (c.opt.what == rw_version) {
        lprintf(c.log, "glyphwain %s\n", GW_VERSION);
        return std::nullopt;
    }
    // No output may replace the input, or the companion read for it.
    sink.guard(c.opt.ifn);
    open_inp(c);
    sink.guard(c.file.fd);
    return convert_faces(c);
}
}

int run_main(int argc, char **argv, logbuf &log)
{
    glyphwain::file_sink sink;
    run_ctx c{.opt = {}, .file_fd = {}, .file = {}, .faces = {}, .all = {}, .log = log, .sink = sink};
    const std::optional<run_end> e = run_caught([&] { return run_seq(c, sink, argc, argv); });
    const int status = e ? end_conv(c, *e) : 0;
    drop_faces(c.faces);
    if (log.to)
        std::fflush(log.to);
    return status;
}
