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
#include "outline/classic_px.h"
#include "outline/sfnt_px.h"
#include "run/face_name.h"
#include "run/ctx.h"
#include "run/run.h"
#include "sfnt_in/face_info.h"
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

// --outline on an sfnt face without outlines: its strikes as files of their
// own in place of its .ttf, and with -be or --bdf their files beside them.
bool outline_face(run_ctx &c, glyphwain::sink &sink, const std::string &ofn)
{
    bmf_export_ptr bmf;
    if (c.opt.be || c.opt.bdf)
        bmf = begin_bmf(c.font, sink, ofn, c.opt.jobs, c.opt.be, c.opt.bdf);
    if (sfnt_outline(c.font, sink, ofn, c.log) == 0)
        quit("no strike gave a glyph, no outline ttf written");
    if (bmf && end_bmf(*bmf, c.log) == 0 && c.opt.bdf)
        quit(no_bdf_err);
    return true;
}

// Converts face n to ofn.ttf, and with -be to its bmf files; returns once
// they are complete, ends the run (or with --all-faces the face) otherwise.
// False: -be or --bdf asked for the strikes of an sfnt face that has none,
// and it got its .ttf alone.
bool convert_face(run_ctx &c, glyphwain::sink &sink, size_t n, const std::string &ofn)
{
    const bool strikes = c.opt.be || c.opt.bdf;
    if (n >= c.all.sfnt.size()) {
        // A classic family: bitmap-only TrueType, and with -be or --bdf its
        // strike files first, which say the fonts' warnings.
        const classic_face &cf = c.all.classic[n - c.all.sfnt.size()];
        logbuf said;
        if (strikes &&
            export_classic(c.faces.in, cf, sink, ofn, c.opt.be, c.opt.bdf, c.log) == 0) {
            if (c.opt.be)
                quit("face " + std::to_string(n + 1) +
                     ": every font of the classic family was refused, no bmf file written");
            quit(no_bdf_err);
        }
        logbuf &warn = strikes ? said : c.log;
        const int ttfs = c.opt.outline ? classic_outline(c.faces.in, cf, sink, ofn, c.log, warn)
                                       : classic_ttf(c.faces.in, cf, sink, ofn, c.log, warn);
        if (ttfs == 0 && !strikes)
            quit("face " + std::to_string(n + 1) + " has no bitmap font that could be read");
        return true;
    }
    c.font = face_font(c.all, n);
    if (c.opt.outline && has_outlines(c.font))
        lprintf(c.log, "face has outlines; --outline leaves it as it is\n");
    else if (c.opt.outline && has_strikes(c.font))
        return outline_face(c, sink, ofn);
    // A face without strikes is written as a run without -be writes it: the
    // user asked for its outlines too, and the bitmaps take nothing from it.
    const bool bare = strikes && !has_strikes(c.font);
    plan_tbl(c.font, c.opt.be && !bare, c.opt.all, c.plan, c.log);
    bmf_export_ptr bmf;
    if (strikes && !bare)
        bmf = begin_bmf(c.font, sink, ofn, c.opt.jobs, c.opt.be, c.opt.bdf);
    emit_ttf(c.font, c.plan, c.out, sink, ofn, c.log);
    write_dir(c.plan, c.out, c.log);
    if (bare) {
        bmf_heads(c.opt.be, c.opt.bdf, c.log);
        return false;
    }
    // A --bdf run is for its BDF files: one that wrote none failed.
    if (bmf && end_bmf(*bmf, c.log) == 0 && c.opt.bdf)
        quit(no_bdf_err);
    return true;
}

// A run of one face that found no strikes to export: it failed, as the
// strikes were what it was asked for, but the .ttf it wrote stays.
run_end no_strikes(const run_ctx &c, size_t n)
{
    uint32_t dat, loc;
    bitmap_tags(c.font, dat, loc);
    const std::string &o = c.opt.ofn;
    return run_end{"not found table[" + tag_str(loc) + "]" + bitmap_hint(c.all, n),
                   o + ": no bitmap strikes; " + o + ".ttf holds the outlines", true};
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
    const std::vector<std::string> names = face_names(c.all, c.opt.ofn);
    if (names.empty())
        quit("file is not macttf");
    size_t failed = 0;
    for (size_t n = 0; n < names.size(); n++) {
        lprintf(c.log, "face %zu: %s\n", n + 1, names[n].c_str());
        face_sink fs(c.sink);
        try {
            // -be asks for the bitmaps the file has: a face without them is done.
            if (!convert_face(c, fs, n, c.opt.ofn + "-" + names[n]))
                lprintf(c.log, "face %zu: no bitmap strikes, .ttf only\n", n + 1);
        } catch (const quit_sig &q) {
            of_drop(c.out);
            fs.take_back();
            lprintf(c.log, "error : %s\n", q.msg.c_str());
            if (!q.diag.empty())
                ldiag(c.log, "%s", q.diag.c_str());
            failed++;
        }
    }
    if (failed > 0)
        return run_end{std::to_string(failed) + " of " + std::to_string(names.size()) +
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
    const size_t n = choose_face(c.all, c.opt.face);
    if (!convert_face(c, c.sink, n, c.opt.ofn))
        return no_strikes(c, n);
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
    c.opt.outline = o.outline;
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
