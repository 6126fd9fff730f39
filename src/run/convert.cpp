// The core of a run, the same for the command line and the library: the
// chosen face converted into a sink.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>
#include <thread>
#include "bdf_out/bdf_file.h"
#include "bmf_out/bmf_layout.h"
#include "bmf_out/phase.h"
#include "classic/export.h"
#include "classic/ttf.h"
#include "run/face_name.h"
#include "run/ctx.h"
#include "run/run.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"

int default_jobs()
{
    // Strikes are exported on up to this many threads.
    constexpr unsigned default_jobs_max = 4;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, default_jobs_max));
}

namespace {
constexpr const char no_bdf_err[] = "no bdf file written";

// Converts face n to ofn.ttf, and with -be to its bmf files; returns once
// they are complete, ends the run (or with --all-faces the face) otherwise.
void convert_face(run_ctx &c, glyphwain::sink &sink, size_t n, const std::string &ofn)
{
    const bool strikes = c.opt.be || c.opt.bdf;
    if (n >= c.all.sfnt.size()) {
        // A classic family: bitmap-only TrueType, and with -be or --bdf its
        // strike files first, which say the fonts' warnings.
        const classic_face &cf = c.all.classic[n - c.all.sfnt.size()];
        if (classic_stub(cf))
            quit("face " + std::to_string(n + 1) +
                 " is a stub, no bitmap: its fonts end before their location tables");
        logbuf said;
        if (strikes &&
            export_classic(c.faces.in, cf, sink, ofn, c.opt.be, c.opt.bdf, c.log) == 0) {
            if (c.opt.be)
                quit("face " + std::to_string(n + 1) +
                     ": every font of the classic family was refused, no bmf file written");
            quit(no_bdf_err);
        }
        const int ttfs = classic_ttf(c.faces.in, cf, sink, ofn, c.log, strikes ? said : c.log);
        if (ttfs == 0 && !strikes)
            quit("face " + std::to_string(n + 1) + " has no bitmap font that could be read");
        return;
    }
    c.font = face_font(c.all, n);
    plan_tbl(c.font, c.opt.be, c.opt.all, c.plan, c.log);
    bmf_export_ptr bmf;
    if (strikes)
        bmf = begin_bmf(c.font, sink, ofn, c.opt.jobs, bitmap_hint(c.all, n), c.opt.be, c.opt.bdf);
    emit_ttf(c.font, c.plan, c.out, sink, ofn, c.log);
    write_dir(c.plan, c.out, c.log);
    // A --bdf run is for its BDF files: one that wrote none failed.
    if (bmf && end_bmf(*bmf, c.log) == 0 && c.opt.bdf)
        quit(no_bdf_err);
}

// The outputs of one face of --all-faces, passed on to the run's sink and
// noted, so that a face that fails takes back what it made, committed or
// not, and the faces before it keep theirs.
struct face_sink : glyphwain::sink {
    explicit face_sink(glyphwain::sink &to) : to(to) {}
    glyphwain::sink &to;
    std::mutex mu;   // strike files are created on the pool's threads
    std::vector<int> ids;

    int create(const std::string &name, const char *mime) override
    {
        const int id = to.create(name, mime);
        if (id >= 0) {
            std::lock_guard<std::mutex> l(mu);
            ids.push_back(id);
        }
        return id;
    }
    bool write_at(int id, const void *p, size_t n, uint64_t off) override
    {
        return to.write_at(id, p, n, off);
    }
    bool commit(int id) override { return to.commit(id); }
    void abandon(int id) override { to.abandon(id); }
    bool finish(bool, std::string &) override { return true; }
    void take_back()
    {
        for (int id : ids)
            to.abandon(id);
        ids.clear();
    }
};

// --all-faces: every face in turn, to outputname-<face name>. A face that
// fails gets its error line and the next one follows; the run fails after
// the last when any did, keeping the outputs of those that succeeded.
run_end convert_all(run_ctx &c)
{
    const std::vector<std::string> names = face_names(c.all);
    if (names.empty())
        quit("file is not macttf");
    size_t failed = 0, tried = 0;
    for (size_t n = 0; n < names.size(); n++) {
        // A stub has nothing to convert: it is no face that failed.
        if (stub_face(c.all, n)) {
            lprintf(c.log, "skipped: face %zu (%s) is a stub, no bitmap\n", n + 1,
                    names[n].c_str());
            continue;
        }
        tried++;
        lprintf(c.log, "face %zu: %s\n", n + 1, names[n].c_str());
        face_sink fs(c.sink);
        try {
            convert_face(c, fs, n, c.opt.ofn + "-" + names[n]);
        } catch (const quit_sig &q) {
            of_drop(c.out);
            fs.take_back();
            lprintf(c.log, "error : %s\n", q.msg.c_str());
            if (!q.diag.empty())
                ldiag(c.log, "%s", q.diag.c_str());
            failed++;
        }
    }
    if (tried == 0)
        quit("every face is a stub, no bitmap");
    if (failed > 0)
        return run_end{std::to_string(failed) + " of " + std::to_string(tried) +
                           " faces failed",
                       {}, true};
    return run_end{};
}
}

std::optional<run_end> convert_faces(run_ctx &c)
{
    if (c.opt.what == rw_list) {
        list_faces(c.all, c.log);
        return std::nullopt;
    }
    if (c.opt.every)
        return convert_all(c);
    convert_face(c, c.sink, choose_face(c.all, c.opt.face), c.opt.ofn);
    return run_end{};
}

int end_conv(run_ctx &c, const run_end &q)
{
    of_drop(c.out);
    std::string failed;
    if (!c.sink.finish(q.msg.empty() || q.keep, failed)) {
        // The kind of output that could not be kept, by its name's ending.
        const auto ends = [&failed](const char *x) {
            const size_t n = std::strlen(x);
            return failed.size() >= n && failed.compare(failed.size() - n, n, x) == 0;
        };
        const char *err = ends(".ttf") ? ttf_write_err : ends(".bdf") ? bdf_write_err : bmf_write_err;
        return end_run(run_end{err, {}}, c.log);
    }
    return end_run(q, c.log);
}

namespace glyphwain {

result convert(const void *data, size_t size, const options &o, sink &s)
{
    static const unsigned char none = 0;   // the bytes of an empty input
    logbuf log;
    run_ctx c{{}, {}, {}, {}, {}, {}, {}, {}, log, s};
    c.opt.what = o.list ? rw_list : rw_convert;
    c.opt.be = o.be;
    c.opt.bdf = o.bdf;
    c.opt.all = o.all_tables;
    c.opt.jobs = o.jobs > 0 ? std::min(o.jobs, jobs_max) : default_jobs();
    c.opt.face = o.face;
    c.opt.every = o.all_faces;
    c.opt.ofn = o.output;
    c.file = inp_file{-1, size, data ? static_cast<const unsigned char *>(data) : &none};
    result r;
    const std::optional<run_end> e = run_caught([&c] {
        find_faces(c.file, c.faces);
        gather_faces(c.file, c.faces, c.all);
        return convert_faces(c);
    });
    if (e) {
        r.status = end_conv(c, *e);
    } else {
        // --list, without "complete" as on the command line.
        std::string failed;
        s.finish(false, failed);
        r.status = 0;
    }
    drop_faces(c.faces);
    r.lines = std::move(log.text);
    r.diagnostics = std::move(log.err_text);
    return r;
}

}
