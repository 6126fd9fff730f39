#include "run/run.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "bmf_out/phase.h"
#include "classic/export.h"
#include "classic/ttf.h"
#include "run/args.h"
#include "run/ctx.h"
#include "run/face_name.h"
#include "run/faces.h"
#include "run/zip_fork.h"
#include "sfnt_in/locate.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"

int end_run(const quit_sig &q, logbuf &log)
{
    if (q.msg.empty()) {
        lprintf(log, "complete\n");
        return 0;
    }
    lprintf(log, "error : %s\n", q.msg.c_str());
    return q.msg == usage_txt ? 2 : 1;
}

namespace {
// Why try_open found no file it may read: an errno value, or this for a
// FIFO, socket or device.
constexpr int not_regular = -1;

const char *open_why(int err)
{
    return err == not_regular ? "not a regular file" : std::strerror(err);
}

// Opens path if it is a regular file; fd -1 otherwise, and why in err. The
// open does not wait: a FIFO would block it until a writer came.
inp_file try_open(const std::string &path, int &err)
{
    inp_file in;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENXIO: a socket, or a device without its driver.
        err = errno == ENXIO ? not_regular : errno;
        return in;
    }
    struct stat st{};
    int fl = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : not_regular;
    else if ((fl = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
        err = errno;
    else
        err = 0;
    if (err != 0) {
        close(fd);
        return in;
    }
    in.fd = fd;
    in.size = static_cast<uint64_t>(st.st_size);
    return in;
}

// The AppleDouble file that macOS (._name) or netatalk (.AppleDouble/name)
// keeps beside a file whose resource fork it holds, else the one a Mac zip
// keeps in a __MACOSX folder above it, if there is one. One that is there
// but is a FIFO, socket or device ends the run.
inp_file companion(const std::string &ifn, logbuf &log)
{
    const size_t slash = ifn.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : ifn.substr(0, slash + 1);
    const std::string name = ifn.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> paths{dir + "._" + name, dir + ".AppleDouble/" + name};
    for (std::string &p : macosx_paths(ifn))
        paths.push_back(std::move(p));
    for (const std::string &p : paths) {
        int err;
        inp_file c = try_open(p, err);
        if (c.fd >= 0)
            return c;
        if (err == not_regular) {
            ldiag(log, "%s: %s", p.c_str(), open_why(err));
            quit("cannot open inp-file");
        }
    }
    return inp_file{};
}

void swap_input(run_ctx &c, inp_file in)
{
    drop_faces(c.faces);
    close(c.file.fd);
    c.file = in;
    find_faces(c.file, c.faces);
}

// Opens the input and finds its faces. An empty file, or one that holds no
// font at all, stands for the AppleDouble companion beside it when there
// is one: a suitcase copied to a foreign file system keeps its fork there.
void open_inp(run_ctx &c)
{
    int err;
    c.file = try_open(c.opt.ifn, err);
    if (c.file.fd < 0) {
        ldiag(c.log, "%s: %s", c.opt.ifn.c_str(), open_why(err));
        quit("cannot open inp-file");
    }
    if (c.file.size == 0) {
        inp_file cp = companion(c.opt.ifn, c.log);
        if (cp.fd >= 0) {
            close(c.file.fd);
            c.file = cp;
        }
    }
    find_faces(c.file, c.faces);
    gather_faces(c.file, c.faces, c.all);
    if (c.all.sfnt.empty() && c.all.classic.empty()) {
        inp_file cp = companion(c.opt.ifn, c.log);
        if (cp.fd >= 0 && cp.size > 0) {
            swap_input(c, cp);
            gather_faces(c.file, c.faces, c.all);
        }
    }
}

// Converts face n to ofn.ttf, and with -be to its bmf files; returns once
// they are complete, ends the run (or with --all-faces the face) otherwise.
void convert_face(run_ctx &c, size_t n, const std::string &ofn)
{
    if (n >= c.all.sfnt.size()) {
        // A classic family: bitmap-only TrueType, and with -be its bmf files
        // first, which say the fonts' warnings.
        const classic_face &cf = c.all.classic[n - c.all.sfnt.size()];
        logbuf said;
        if (c.opt.be && export_classic(c.faces.in, cf, ofn, c.log) == 0)
            quit("face " + std::to_string(n + 1) +
                 ": every font of the classic family was refused, no bmf file written");
        const int ttfs = classic_ttf(c.faces.in, cf, ofn, c.log, c.opt.be ? said : c.log);
        if (ttfs == 0 && !c.opt.be)
            quit("face " + std::to_string(n + 1) + " has no bitmap font that could be read");
        return;
    }
    c.font = face_font(c.all, n);
    plan_tbl(c.font, c.opt.be, c.opt.all, c.plan, c.log);
    bmf_export_ptr bmf;
    if (c.opt.be)
        bmf = begin_bmf(c.font, ofn, c.opt.jobs, bitmap_hint(c.all, n));
    emit_ttf(c.font, c.plan, c.out, ofn, c.log);
    write_dir(c.plan, c.out, c.log);
    if (bmf)
        end_bmf(*bmf, c.log);
}

// --all-faces: every face in turn, to outputname-<face name>. A face that
// fails gets its error line and the next one follows; the run fails after
// the last when any did.
[[noreturn]] void convert_all(run_ctx &c)
{
    const std::vector<std::string> names = face_names(c.all);
    if (names.empty())
        quit("file is not macttf");
    size_t failed = 0;
    for (size_t n = 0; n < names.size(); n++) {
        lprintf(c.log, "face %zu: %s\n", n + 1, names[n].c_str());
        try {
            convert_face(c, n, c.opt.ofn + "-" + names[n]);
        } catch (const quit_sig &q) {
            of_drop(c.out);
            lprintf(c.log, "error : %s\n", q.msg.c_str());
            failed++;
        }
    }
    if (failed > 0)
        quit(std::to_string(failed) + " of " + std::to_string(names.size()) + " faces failed");
    quit("");
}

int run_seq(run_ctx &c, int argc, char **argv)
{
    read_args(argc, argv, c.opt, c.log);
    if (c.opt.what == rw_help) {
        lprintf(c.log, "%s", help_txt);
        return 0;
    }
    if (c.opt.what == rw_version) {
        lprintf(c.log, "glyphwain %s\n", GW_VERSION);
        return 0;
    }
    open_inp(c);
    if (c.opt.what == rw_list) {
        list_faces(c.all, c.log);
        return 0;
    }
    if (c.opt.every)
        convert_all(c);
    convert_face(c, choose_face(c.all, c.opt.face), c.opt.ofn);
    quit("");
}
}

int run_main(int argc, char **argv, logbuf &log)
{
    run_ctx c{{}, {}, {}, {}, {}, {}, {}, log};
    int status;
    try {
        status = run_seq(c, argc, argv);
    } catch (const quit_sig &q) {
        status = end_run(q, log);
    } catch (const std::bad_alloc &) {
        status = end_run(quit_sig{"out of memory"}, log);
    }
    drop_faces(c.faces);
    if (c.file.fd >= 0)
        close(c.file.fd);
    of_drop(c.out);
    if (log.to)
        std::fflush(log.to);
    return status;
}
