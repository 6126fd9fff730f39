/*
 * Runs the bitmap export in two halves: prepare gathers names, codes and strikes and starts the
 * pool, and end_bmf prints and commits the results in order. With more than one job begin_bmf
 * tries to run prepare on a thread; failing that, end_bmf calls it. Both halves share one
 * bmf_export, which keeps the first half's lines and exception until end_bmf passes them on.
 */
#include "bmf_out/phase.h"
#include <exception>
#include <system_error>
#include <thread>
#include "bmf_out/bmf.h"
#include "cmap/char_map.h"
#include "bmf_out/names.h"
#include "bmf_out/strike.h"
#include "base/quit.h"
#include "platform/cpu.h"

struct bmf_export {
    const sfnt_face &f;
    const cmap_choice &cmap;
    glyphwain::sink &sink;
    const std::string &ofn;
    int jobs;
    bool bmf, bdf;
    bmf_names nm{};
    char_map cm{};
    code_list codes{};
    uint32_t hashsize = 0;
    strike_set ss{};
    std::unique_ptr<strike_job> job{};
    strike_pool_ptr pool{};       // after all its threads read, so it goes first
    logbuf log{};                 // the lines before the strikes
    std::exception_ptr err{};     // how the part before the strikes ended, if not normally
    std::thread prep{};

    // An export dropped before end_bmf may still have its thread writing to the members, and
    // destroying a joinable std::thread would end the program.
    ~bmf_export()
    {
        if (prep.joinable())
            prep.join();
    }
};

void bmf_export_end::operator()(bmf_export *x) const
{
    delete x;
}

// Everything before the strikes' commits; with jobs > 1 the strikes start.
static void prepare(bmf_export &x)
{
    // An exception leaving a thread's function would end the program, so it is kept for end_bmf to
    // raise.
    try {
        get_names(x.f.font, x.nm, x.log);
        make_gmap(x.cmap, x.cm);
        x.hashsize = hash_slots(x.cm.mapcnt);
        make_codes(x.cm.gmap.data(), x.codes);
        x.ss = load_strikes(x.f, x.log);
        // The job refers to x's codes, names and file name, so x must stay in place while the pool
        // lives.
        x.job.reset(new strike_job{.sink = x.sink,
                                   .bloc = x.ss.bloc,
                                   .bdat = x.ss.bdat,
                                   .codes = x.codes,
                                   .nm = x.nm,
                                   .hashsize = x.hashsize,
                                   .ofn = x.ofn,
                                   .bmf = x.bmf,
                                   .bdf = x.bdf});
        x.pool = start_strikes(*x.job, x.ss.n, x.jobs);
        load_bdat(x.f.font, x.ss, x.pool.get());
    } catch (...) {
        x.err = std::current_exception();
    }
}

bmf_export_ptr begin_bmf(const sfnt_face &f, const cmap_choice &cm, glyphwain::sink &sink,
                         const std::string &ofn, int jobs, bool bmf, bool bdf)
{
    bmf_export_ptr x(new bmf_export{
        .f = f, .cmap = cm, .sink = sink, .ofn = ofn, .jobs = jobs, .bmf = bmf, .bdf = bdf});
    if (jobs > 1) {
        try {
            // Captures the export itself, not the local pointer x, which is gone once begin_bmf
            // returns.
            x->prep = std::thread([&x = *x] { prepare(x); });
            let_run();
        } catch (const std::system_error &) {
            // No thread to spare: end_bmf prepares it in its turn.
        }
    }
    return x;
}

void bmf_heads(bool bmf, bool bdf, logbuf &log)
{
    if (bmf)
        lprintf(log, "create bmf\n");
    if (bdf)
        lprintf(log, "create bdf\n");
}

uint32_t end_bmf(bmf_export &x, logbuf &log)
{
    bmf_heads(x.bmf, x.bdf, log);
    if (x.prep.joinable())
        x.prep.join();
    else
        prepare(x);
    // Lines come before the exception, so that whatever was logged up to the failure is printed.
    log_pass(x.log, log);
    if (x.err)
        std::rethrow_exception(x.err);
    return walk_strikes(*x.job, x.ss.n, x.ss.ns, x.pool.get(), log);
}
