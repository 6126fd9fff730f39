#include "run/cli.h"
#include <cstdio>
#include "run/args.h"

namespace {
// How the run ended; nothing after --help, --version and --list, which
// print no last line.
std::optional<run_end> run_seq(run_ctx &c, int argc, char **argv, const run_conv &conv,
                               const run_into_fn &into, int &status)
{
    read_args(argc, argv, c.opt, c.log);
    if (!c.opt.into.empty()) {
        // A program without a file system to walk has no --into.
        if (!into)
            quit(usage_txt);
        status = into(c.opt, c.log);
        return std::nullopt;
    }
    if (c.opt.what == rw_help) {
        lprintf(c.log, "%s", help_txt);
        return std::nullopt;
    }
    if (c.opt.what == rw_version) {
        lprintf(c.log, "glyphwain %s\n", GW_VERSION);
        return std::nullopt;
    }
    return conv(c);
}
}

int run_args(int argc, char **argv, logbuf &log, glyphwain::sink &sink, const run_conv &conv,
             const run_into_fn &into)
{
    run_ctx c{.opt = {}, .file_fd = {}, .file = {}, .found = {}, .faces = {}, .log = log, .sink = sink};
    int into_status = 0;
    const std::optional<run_end> e =
        run_caught([&] { return run_seq(c, argc, argv, conv, into, into_status); });
    int status = e ? end_conv(c, *e) : into_status;
    // A command line that had to print its usage says so in its status.
    if (e && e->msg == usage_txt)
        status = 2;
    drop_faces(c.found);
    if (log.to)
        std::fflush(log.to);
    return status;
}
