#include "run/run.h"
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "bmf_out/phase.h"
#include "classic/export.h"
#include "run/ctx.h"
#include "run/faces.h"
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
// Strikes are exported on this many threads unless --jobs says otherwise.
constexpr unsigned default_jobs_max = 4;
constexpr long jobs_max = 64;

constexpr const char help_txt[] =
    "glyphwain  ver.0.00\n"
    "usage:\tglyphwain [options] macttf outputname\n"
    "\tglyphwain --list macttf\n"
    "Converts the Macintosh TrueType font in macttf to outputname.ttf.\n"
    "options (ahead of the operands):\n"
    "  -be           also export each bitmap strike as outputname_<size>\n"
    "  --bdf         also export each bitmap strike as outputname_<size>.bdf\n"
    "  --all-tables  carry every table of the face into outputname.ttf\n"
    "  --face=N      convert face N of the file, as --list numbers them\n"
    "  --face=NAME   convert the face of that PostScript or full name\n"
    "  --jobs=N      export strikes on N threads (default: up to 4)\n"
    "  --list        list the faces of macttf and exit\n"
    "  --help        print this text and exit\n"
    "  --version     print the version and exit\n";

// N of --jobs=N: a positive decimal number, or 0 when it is not one.
int jobs_value(const char *v)
{
    if (!*v)
        return 0;
    long n = 0;
    for (const char *p = v; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        n = std::min(n * 10 + (*p - '0'), jobs_max);
    }
    return static_cast<int>(n);
}

// The value of an option of the form --name=value; an option that needs a
// value and has none prints the usage text.
bool opt_value(const char *a, const char *name, std::string &v)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(a, name, n) != 0 || (a[n] != 0 && a[n] != '='))
        return false;
    if (a[n] == 0 || a[n + 1] == 0)
        quit(usage_txt);
    v = a + n + 1;
    return true;
}

void read_args(int argc, char **argv, run_opts &o)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        std::string v;
        if (std::strcmp(a, "-be") == 0) {
            o.be = true;
        } else if (std::strcmp(a, "--bdf") == 0) {
            o.bdf = true;
        } else if (opt_value(a, "--jobs", v)) {
            o.jobs = jobs_value(v.c_str());
            if (o.jobs == 0)
                quit(usage_txt);
        } else if (std::strcmp(a, "--all-tables") == 0) {
            o.all = true;
        } else if (opt_value(a, "--face", v)) {
            o.face = v;
        } else if (std::strcmp(a, "--list") == 0) {
            o.what = o.what == rw_convert ? rw_list : o.what;
        } else if (std::strcmp(a, "--help") == 0) {
            o.what = rw_help;
            return;
        } else if (std::strcmp(a, "--version") == 0) {
            o.what = rw_version;
            return;
        }
        // Any other option is skipped.
    }
    const int need = o.what == rw_list ? 1 : 2;
    if (argc - i < need)
        quit(usage_txt);
    o.ifn = argv[i];
    if (need == 2)
        o.ofn = argv[i + 1];
    if (o.jobs == 0)
        o.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, default_jobs_max));
}

// Opens path if it is a regular file; fd -1 otherwise.
inp_file try_open(const std::string &path)
{
    inp_file in;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        in.fd = fd;
        in.size = static_cast<uint64_t>(st.st_size);
    } else if (fd >= 0) {
        close(fd);
    }
    return in;
}

// The AppleDouble file that macOS (._name) or netatalk (.AppleDouble/name)
// keeps beside a file whose resource fork it holds, if there is one.
inp_file companion(const std::string &ifn)
{
    const size_t slash = ifn.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : ifn.substr(0, slash + 1);
    const std::string name = ifn.substr(slash == std::string::npos ? 0 : slash + 1);
    for (const std::string &p : {dir + "._" + name, dir + ".AppleDouble/" + name}) {
        inp_file c = try_open(p);
        if (c.fd >= 0)
            return c;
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
    c.file = try_open(c.opt.ifn);
    if (c.file.fd < 0)
        quit("cannot open inp-file");
    if (c.file.size == 0) {
        inp_file cp = companion(c.opt.ifn);
        if (cp.fd >= 0) {
            close(c.file.fd);
            c.file = cp;
        }
    }
    find_faces(c.file, c.faces);
    gather_faces(c.file, c.faces, c.all);
    if (c.all.sfnt.empty() && c.all.classic.empty()) {
        inp_file cp = companion(c.opt.ifn);
        if (cp.fd >= 0 && cp.size > 0) {
            swap_input(c, cp);
            gather_faces(c.file, c.faces, c.all);
        }
    }
}

// A --bdf run is for its BDF files: one that wrote none failed.
void no_bdf(const run_opts &o, uint32_t bdfs)
{
    if (o.bdf && bdfs == 0)
        quit("no bdf file written");
}

int run_seq(run_ctx &c, int argc, char **argv)
{
    read_args(argc, argv, c.opt);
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
    const size_t n = choose_face(c.all, c.opt.face);
    if (n >= c.all.sfnt.size()) {
        // A classic family has no TrueType to write: only its bmf and BDF files.
        if (!c.opt.be && !c.opt.bdf)
            quit("face " + std::to_string(n + 1) +
                 " is a classic bitmap font, which -be exports as bmf files");
        const uint32_t bdfs = export_classic(c.faces.in, c.all.classic[n - c.all.sfnt.size()],
                                             c.opt.ofn, c.opt.be, c.opt.bdf, c.log);
        no_bdf(c.opt, bdfs);
        quit("");
    }
    c.font = face_font(c.all, n);
    plan_tbl(c.font, c.opt.be, c.opt.all, c.plan, c.log);
    bmf_export_ptr bmf;
    if (c.opt.be || c.opt.bdf)
        bmf = begin_bmf(c.font, c.opt.ofn, c.opt.jobs, classic_hint(c.all), c.opt.be,
                        c.opt.bdf);
    emit_ttf(c.font, c.plan, c.out, c.opt.ofn, c.log);
    write_dir(c.plan, c.out, c.log);
    if (bmf)
        no_bdf(c.opt, end_bmf(*bmf, c.log));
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
