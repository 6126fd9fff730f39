// The core of a run, the same for the command line and the library: the
// chosen face converted into a sink.
#include <algorithm>
#include <new>
#include <thread>
#include "bmf_out/bmf_layout.h"
#include "bmf_out/phase.h"
#include "classic/export.h"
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

void convert_faces(run_ctx &c)
{
    if (c.opt.what == rw_list) {
        list_faces(c.all, c.log);
        return;
    }
    const size_t n = choose_face(c.all, c.opt.face);
    if (n >= c.all.sfnt.size()) {
        // A classic family has no TrueType to write: only its bmf files.
        if (!c.opt.be)
            quit("face " + std::to_string(n + 1) +
                 " is a classic bitmap font, which -be exports as bmf files");
        export_classic(c.faces.in, c.all.classic[n - c.all.sfnt.size()], c.sink, c.opt.ofn,
                       c.log);
        quit("");
    }
    c.font = face_font(c.all, n);
    plan_tbl(c.font, c.opt.be, c.opt.all, c.plan, c.log);
    bmf_export_ptr bmf;
    if (c.opt.be)
        bmf = begin_bmf(c.font, c.sink, c.opt.ofn, c.opt.jobs, classic_hint(c.all));
    emit_ttf(c.font, c.plan, c.out, c.sink, c.opt.ofn, c.log);
    write_dir(c.plan, c.out, c.log);
    if (bmf)
        end_bmf(*bmf, c.log);
    quit("");
}

int end_conv(run_ctx &c, const quit_sig &q)
{
    of_drop(c.out);
    std::string failed;
    if (!c.sink.finish(q.msg.empty(), failed))
        return end_run(quit_sig{failed == c.opt.ofn + ".ttf" ? ttf_write_err : bmf_write_err, {}},
                       c.log);
    return end_run(q, c.log);
}

namespace glyphwain {

result convert(const void *data, size_t size, const options &o, sink &s)
{
    static const unsigned char none = 0;   // the bytes of an empty input
    logbuf log;
    run_ctx c{{}, {}, {}, {}, {}, {}, {}, log, s};
    c.opt.what = o.list ? rw_list : rw_convert;
    c.opt.be = o.be;
    c.opt.all = o.all_tables;
    c.opt.jobs = o.jobs > 0 ? std::min(o.jobs, jobs_max) : default_jobs();
    c.opt.face = o.face;
    c.opt.ofn = o.output;
    c.file = inp_file{-1, size, data ? static_cast<const unsigned char *>(data) : &none};
    result r;
    try {
        find_faces(c.file, c.faces);
        gather_faces(c.file, c.faces, c.all);
        convert_faces(c);
        // Only --list returns, without "complete" as on the command line.
        std::string failed;
        s.finish(false, failed);
        r.status = 0;
    } catch (const quit_sig &q) {
        r.status = end_conv(c, q);
    } catch (const std::bad_alloc &) {
        r.status = end_conv(c, quit_sig{"out of memory", {}});
    }
    drop_faces(c.faces);
    r.lines = std::move(log.text);
    r.diagnostics = std::move(log.err_text);
    return r;
}

}
