/*
 * Loads the strike tables, then walks the strikes in order and commits their files. load_strikes
 * reads bloc and leaves room for bdat, which load_bdat must fill before walk_strikes runs.
 * walk_strikes takes each strike from the pool or does it itself, with one image budget and one
 * work count running through them all.
 */
#include "bmf_out/strike.h"
#include <algorithm>
#include <set>
#include <utility>
#include "base/quit.h"
#include "bdf_out/bdf_file.h"
#include "bmf_out/strike_walk.h"

strike_set load_strikes(const sfnt_face &face, logbuf &log)
{
    const sfnt_font &f = face.font;
    const TBLHD *blp = search_tbl(f, face.loc);
    if (!blp)
        quit_missing(face.loc);
    const TBLHD *bdp = search_tbl(f, face.dat);
    if (!bdp)
        quit_missing(face.dat);
    const TBLHD bl = *blp, bd = *bdp;
    if (!tbl_in_file(f, bl))
        broken_tbl(bl.tag);
    if (!tbl_in_file(f, bd))
        broken_tbl(bd.tag);
    big_mem mem = tbl_mem(size_t(bl.length) + bd.length);
    unsigned char *m = mem.p;
    if (!tbl_read(f, bl, 0, bl.length, m))
        broken_tbl(bl.tag);
    strike_set ss;
    ss.bloc = rdr{m, bl.length};
    // Covers room that is not filled yet: its bytes mean nothing until load_bdat has run.
    ss.bdat = rdr{m + bl.length, bd.length};
    ss.mem = std::move(mem);
    ss.bd = bd;
    ss.room = m + bl.length;
    if (!rd_u32(ss.bloc, bloc_head::num_sizes, ss.ns))
        broken_tbl(bl.tag);
    const uint64_t fit = (ss.bloc.n - bloc_head::len) / bst::len;
    if (ss.ns > fit)
        bits_warn(log, "%llu of %u strikes lie outside bloc\n",
                static_cast<unsigned long long>(ss.ns - fit), ss.ns);
    // With ns 5 and room for 3, the line above reports 2 of 5 and n becomes 3.
    ss.n = static_cast<uint32_t>(std::min<uint64_t>(ss.ns, fit));
    return ss;
}

std::vector<uint8_t> dup_strikes(rdr bloc, uint32_t n)
{
    std::vector<uint8_t> dup(n, 0);
    // Sizes 12, 16, 12 give 0, 0, 1. A strike without a file does not claim its size, so a later
    // one of that size is still written.
    std::set<uint8_t> sizes;
    for (uint32_t i = 0; i < n; i++) {
        bst_info b;
        rd_bst(bloc, i, b);
        // Only a strike whose index array lies in bloc gets a file.
        if (array_in_bloc(bloc, b))
            dup[i] = !sizes.insert(b.ppem_y).second;
    }
    return dup;
}

void load_bdat(const sfnt_font &f, const strike_set &ss, strike_pool *pool)
{
    if (!tbl_read(f, ss.bd, 0, ss.bd.length, ss.room))
        broken_tbl(ss.bd.tag);
    if (pool)
        pool_bdat_in(*pool);
}

uint32_t walk_strikes(const strike_job &j, uint32_t n, uint32_t ns, strike_pool *pool,
                      logbuf &log)
{
    uint32_t bdfs = 0;
    img_budget b = whole_budget(j.bdat);
    strike_work here;
    img_scratch sc;
    strike_res mine;
    uint64_t work = 0;
    const std::vector<uint8_t> dup = dup_strikes(j.bloc, n);
    for (uint32_t i = 0; i < n; i++) {
        // Checked between strikes, so the one that crosses the budget is still finished;
        // duplicates add no work.
        if (work >= walk_budget) {
            bits_warn(log, "too much work, %llu of %u strikes passed over\n",
                    static_cast<unsigned long long>(n - i), ns);
            break;
        }
        if (dup[i]) {
            bst_info bi;
            rd_bst(j.bloc, i, bi);
            // The file's own name: the lines name no directory.
            const std::string name = j.ofn.substr(j.ofn.rfind('/') + 1);
            lprintf(log, "skipped: %s_%d is already written by an earlier strike\n",
                    name.c_str(), bi.ppem_y);
            continue;
        }
        // Null also when the strike walked ahead cannot be kept; it is then walked here with the
        // budget left in b.
        strike_res *r = pool ? pool_take(*pool, i, b) : nullptr;
        if (!r) {
            do_strike(j, here, sc, i, b, mine);
            r = &mine;
        }
        // The strike's lines go out before its error is raised, so the log shows what led up to
        // it.
        log_pass(r->log, log);
        if (r->err)
            std::rethrow_exception(r->err);
        if (r->out >= 0)
            commit_bmf(j.sink, r->out, log);
        if (r->bdf_out >= 0) {
            commit_bdf(j.sink, r->bdf_out, log);
            bdfs++;
        }
        work += r->work;
    }
    return bdfs;
}
