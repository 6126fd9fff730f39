// The core of a run, the same for the command line and the library: the
// chosen face converted into a sink.
#include <algorithm>
#include <map>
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
#include "run/err_kind.h"
#include "run/face_name.h"
#include "run/ctx.h"
#include "sink/woff2_sink.h"
#include "cmap/cmap_choice.h"
#include "sfnt_in/locate.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"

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
    return 1;
}

int default_jobs()
{
    // Strikes are exported on up to this many threads.
    constexpr unsigned default_jobs_max = 4;
    return std::min(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                                 default_jobs_max)),
                    jobs_max);
}

namespace {
constexpr const char no_bdf_err[] = "no bdf file written";

// --outline on an sfnt face without outlines: its strikes as files of their
// own in place of its .ttf, and with -be or --bdf their files beside them.
bool outline_face(run_ctx &c, const sfnt_face &f, const cmap_choice &cm, glyphwain::sink &sink,
                  const std::string &ofn)
{
    bmf_export_ptr bmf;
    if (c.opt.be || c.opt.bdf)
        bmf = begin_bmf(f, cm, sink, ofn, c.opt.jobs, c.opt.be, c.opt.bdf);
    if (sfnt_outline(f, cm, sink, ofn, c.log) == 0)
        quit("no strike gave a glyph, no outline ttf written");
    if (bmf && end_bmf(*bmf, c.log) == 0 && c.opt.bdf)
        quit(no_bdf_err);
    return true;
}

// Converts face n to ofn.ttf, and with -be to its bmf files; returns once
// they are complete, ends the run (or with --all-faces the face) otherwise.
// False: -be or --bdf asked for the strikes of an sfnt face that has none,
// and it got its .ttf alone.
bool convert_face(run_ctx &c, glyphwain::sink &to, size_t n, const std::string &ofn)
{
    // --woff2: every .ttf the face's writers commit is compressed beside it.
    woff2_sink woff2(to);
    glyphwain::sink &sink = c.opt.woff2 ? woff2 : to;
    const bool strikes = c.opt.be || c.opt.bdf;
    if (n >= c.faces.sfnt.size()) {
        // A classic family: bitmap-only TrueType, and with -be or --bdf its
        // strike files first, which say the fonts' warnings.
        const classic_face &cf = c.faces.classic[n - c.faces.sfnt.size()];
        if (classic_stub(cf))
            quit("face " + std::to_string(n + 1) +
                 " is a stub, no bitmap: its fonts end before their location tables");
        logbuf said;
        if (strikes &&
            export_classic(c.found.in, cf, sink, ofn, c.opt.be, c.opt.bdf, c.log) == 0) {
            if (c.opt.be)
                quit("face " + std::to_string(n + 1) +
                     ": every font of the classic family was refused, no bmf file written");
            quit(no_bdf_err);
        }
        logbuf &warn = strikes ? said : c.log;
        const int ttfs = c.opt.outline ? classic_outline(c.found.in, cf, sink, ofn, c.log, warn)
                                       : classic_ttf(c.found.in, cf, sink, ofn, c.log, warn);
        if (ttfs == 0 && !strikes)
            quit("face " + std::to_string(n + 1) + " has no bitmap font that could be read");
        return true;
    }
    const std::shared_ptr<const sfnt_face> fp = face_font(c.faces, n);
    const sfnt_face &f = *fp;
    const cmap_choice cm = choose_cmap(f);
    if (c.opt.outline && has_outlines(f.font))
        lprintf(c.log, "face has outlines; --outline leaves it as it is\n");
    else if (c.opt.outline && f.strikes)
        return outline_face(c, f, cm, sink, ofn);
    // A face without strikes is written as a run without -be writes it: the
    // user asked for its outlines too, and the bitmaps take nothing from it.
    const bool bare = strikes && !f.strikes;
    tbl_plan plan;
    plan_tbl(f, c.opt.be && !bare, c.opt.all_tables, plan, c.log);
    ofile out;   // the .ttf while it is written: dropped unless committed
    // Last, so that its threads end before the face and map they read.
    bmf_export_ptr bmf;
    if (strikes && !bare)
        bmf = begin_bmf(f, cm, sink, ofn, c.opt.jobs, c.opt.be, c.opt.bdf);
    emit_ttf(f, cm, plan, out, sink, ofn, c.log);
    write_dir(plan, out, c.log);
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
run_end no_strikes(run_ctx &c, size_t n)
{
    const std::string &o = c.opt.ofn;
    return run_end{missing_tbl(face_at(c.faces, n)->loc) + bitmap_hint(c.faces, n),
                   o + ": no bitmap strikes; " + o + ".ttf holds the outlines", true};
}

// The outputs of one face, passed on to the run's sink and noted, so that
// a face of --all-faces that fails takes back what it made, committed or
// not, and the faces before it keep theirs; the names of those committed go
// to kept, when given.
struct face_sink : glyphwain::sink {
    face_sink(glyphwain::sink &to, std::vector<std::string> *kept) : to(to), kept(kept) {}
    glyphwain::sink &to;
    std::vector<std::string> *kept;
    std::mutex mu;   // strike files are created on the pool's threads
    std::vector<int> ids;
    std::map<int, std::string> names;

    int create(const std::string &name, const char *mime) override
    {
        const int id = to.create(name, mime);
        if (id >= 0) {
            std::lock_guard<std::mutex> l(mu);
            ids.push_back(id);
            if (kept)
                names[id] = name;
        }
        return id;
    }
    bool write_at(int id, const void *p, size_t n, uint64_t off) override
    {
        return to.write_at(id, p, n, off);
    }
    bool commit(int id) override
    {
        if (!to.commit(id))
            return false;
        std::lock_guard<std::mutex> l(mu);
        if (kept)
            kept->push_back(names[id]);
        return true;
    }
    void abandon(int id) override { to.abandon(id); }
    bool finish(bool, std::string &) override { return true; }
    void take_back()
    {
        for (int id : ids)
            to.abandon(id);
        ids.clear();
        if (kept)
            kept->clear();
    }
};

// The face result of face n, when the caller asked for them; null else.
glyphwain::face_result *note_face(run_ctx &c, size_t n, const std::string &name)
{
    if (!c.results)
        return nullptr;
    c.results->push_back(glyphwain::face_result{.number = int(n + 1),
                                                .name = name,
                                                .status = glyphwain::face_status::converted,
                                                .error = glyphwain::error_kind::none,
                                                .message = {},
                                                .outputs = {}});
    return &c.results->back();
}

void face_failed(glyphwain::face_result *r, const std::string &msg)
{
    if (!r)
        return;
    r->status = glyphwain::face_status::failed;
    r->error = kind_of(msg);
    r->message = msg;
}

// --all-faces: every face in turn, to outputname-<face name>. A face that
// fails gets its error line and the next one follows; the run fails after
// the last when any did, keeping the outputs of those that succeeded.
run_end convert_all(run_ctx &c)
{
    const std::vector<std::string> names = c.names ? *c.names : face_names(c.faces, c.opt.ofn);
    // Names settled from an earlier reading of a file that has changed since.
    if (names.size() != c.faces.sfnt.size() + c.faces.classic.size())
        quit(changed_err);
    if (names.empty())
        quit(not_macttf);
    size_t failed = 0, tried = 0;
    for (size_t n = 0; n < names.size(); n++) {
        glyphwain::face_result *fr = note_face(c, n, names[n]);
        // A stub has nothing to convert: it is no face that failed.
        if (stub_face(c.faces, n)) {
            lprintf(c.log, "skipped: face %zu (%s) is a stub, no bitmap\n", n + 1,
                    names[n].c_str());
            if (fr)
                fr->status = glyphwain::face_status::skipped;
            continue;
        }
        tried++;
        lprintf(c.log, "face %zu: %s\n", n + 1, names[n].c_str());
        face_sink fs(c.sink, fr ? &fr->outputs : nullptr);
        try {
            // -be asks for the bitmaps the file has: a face without them is done.
            if (!convert_face(c, fs, n, c.opt.ofn + "-" + names[n]))
                lprintf(c.log, "face %zu: no bitmap strikes, .ttf only\n", n + 1);
        } catch (const quit_sig &q) {
            fs.take_back();
            say_error(q.msg, q.diag, c.log);
            face_failed(fr, q.msg);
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
        list_faces(c.faces, c.log);
        return std::nullopt;
    }
    if (c.opt.all_faces)
        return convert_all(c);
    const size_t n = choose_face(c.faces, c.opt.face);
    // The face's result takes the run's end, when run_result has it.
    glyphwain::face_result *fr = note_face(c, n, c.results ? face_name(c.faces, n) : "");
    if (fr && stub_face(c.faces, n))
        fr->status = glyphwain::face_status::skipped;
    face_sink fs(c.sink, fr ? &fr->outputs : nullptr);
    if (!convert_face(c, fs, n, c.opt.ofn))
        return no_strikes(c, n);
    return run_end{};
}

int end_conv(run_ctx &c, const run_end &q)
{
    std::string failed;
    if (!c.sink.finish(q.msg.empty() || q.keep, failed)) {
        // The kind of output that could not be kept, by its name's ending.
        const auto ends = [&failed](const char *x) {
            const size_t n = std::strlen(x);
            return failed.size() >= n && failed.compare(failed.size() - n, n, x) == 0;
        };
        const char *err = ends(".ttf")     ? ttf_write_err
                          : ends(".woff2") ? woff2_write_err
                          : ends(".bdf")   ? bdf_write_err
                                           : bmf_write_err;
        return end_run(run_end{err, {}}, c.log);
    }
    return end_run(q, c.log);
}

run_opts opts_of(const glyphwain::options &o)
{
    run_opts r;
    r.what = o.list ? rw_list : rw_convert;
    r.be = o.be;
    r.bdf = o.bdf;
    r.all_tables = o.all_tables;
    r.jobs = o.jobs > 0 ? std::min(o.jobs, jobs_max) : default_jobs();
    r.face = o.face;
    r.all_faces = o.all_faces;
    r.outline = o.outline;
    r.woff2 = o.woff2;
    r.ofn = o.output;
    return r;
}

// The message of the "error : " line that ended lines.
static std::string last_error(const std::string &lines)
{
    constexpr std::string_view head = "error : ";
    const size_t at = lines.rfind(head);
    if (at == std::string::npos)
        return "";
    const size_t end = lines.find('\n', at);
    return lines.substr(at + head.size(), end == std::string::npos ? end : end - at - head.size());
}

glyphwain::result run_result(run_ctx &c, const std::optional<run_end> &e)
{
    glyphwain::result r;
    if (e) {
        r.status = end_conv(c, *e);
        const std::string msg = r.status ? last_error(c.log.text) : "";
        r.error = kind_of(msg);
        // A run of one face ends as its face does; that face keeps its
        // outputs only when the run does.
        if (!c.opt.all_faces && c.results && !c.results->empty() && !msg.empty()) {
            glyphwain::face_result &f = c.results->back();
            if (f.status == glyphwain::face_status::converted)
                face_failed(&f, msg);
            if (!e->keep)
                f.outputs.clear();
        }
    } else {
        // --list, without "complete" as on the command line.
        std::string failed;
        c.sink.finish(false, failed);
        r.status = 0;
    }
    drop_faces(c.found);
    if (c.results)
        r.faces = std::move(*c.results);
    r.lines = std::move(c.log.text);
    r.diagnostics = std::move(c.log.err_text);
    return r;
}

namespace glyphwain {

const char *version() noexcept
{
    return GW_VERSION;
}

result convert(const void *data, size_t size, const options &o, sink &s)
{
    static const unsigned char none = 0;   // the bytes of an empty input
    logbuf log;
    std::vector<face_result> faces;
    run_ctx c{.opt = opts_of(o), .file_fd = {}, .file = {}, .found = {}, .faces = {}, .log = log,
              .sink = s, .results = &faces};
    c.file = inp_file{-1, size, data ? static_cast<const unsigned char *>(data) : &none};
    return run_result(c, run_caught([&c] {
        find_faces(c.file, c.found);
        gather_faces(c.file, c.found, c.faces);
        return convert_faces(c);
    }));
}

}
