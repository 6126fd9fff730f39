#include "run/run.h"
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "bmf_out/phase.h"
#include "run/ctx.h"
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

void read_args(int argc, char **argv, run_opts &o)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        if (std::strcmp(a, "-be") == 0) {
            o.be = true;
        } else if (std::strcmp(a, "--jobs") == 0) {
            quit(usage_txt);
        } else if (std::strncmp(a, "--jobs=", 7) == 0) {
            o.jobs = jobs_value(a + 7);
            if (o.jobs == 0)
                quit(usage_txt);
        }
        // Any other option is skipped.
    }
    if (argc - i < 2)
        quit(usage_txt);
    o.ifn = argv[i];
    o.ofn = argv[i + 1];
    if (o.jobs == 0)
        o.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, default_jobs_max));
}

// Opens the input; only a regular file will do, since it is read by
// absolute position.
void open_inp(const std::string &ifn, inp_file &in)
{
    const int fd = open(ifn.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        in.fd = fd;
        in.size = static_cast<uint64_t>(st.st_size);
        return;
    }
    if (fd >= 0)
        close(fd);
    quit("cannot open inp-file");
}

void run_seq(run_ctx &c, int argc, char **argv)
{
    read_args(argc, argv, c.opt);
    open_inp(c.opt.ifn, c.font.in);
    c.font.top = c.font.base = find_top(c.font.in);
    read_dir(c.font);
    plan_tbl(c.font, c.opt.be, c.plan);
    bmf_export_ptr bmf;
    if (c.opt.be)
        bmf = begin_bmf(c.font, c.opt.ofn, c.opt.jobs);
    emit_ttf(c.font, c.plan, c.out, c.opt.ofn, c.log);
    write_dir(c.plan, c.out, c.log);
    if (bmf)
        end_bmf(*bmf, c.log);
    quit("");
}
}

int run_main(int argc, char **argv, logbuf &log)
{
    run_ctx c{{}, {}, {}, {}, log};
    int status;
    try {
        run_seq(c, argc, argv);
        status = 1;   // not reached: a run always ends in quit
    } catch (const quit_sig &q) {
        status = end_run(q, log);
    } catch (const std::bad_alloc &) {
        status = end_run(quit_sig{"out of memory"}, log);
    }
    if (c.font.in.fd >= 0)
        close(c.font.in.fd);
    of_drop(c.out);
    if (log.to)
        std::fflush(log.to);
    return status;
}
