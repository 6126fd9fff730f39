#include "bmf_out/strike.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include "base/quit.h"
#include "bmf_out/bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/ebdt_img.h"
#include "platform/cpu.h"
#include "sfnt_in/face_info.h"

namespace {
// bloc: header, bitmapSizeTable, indexSubTableArray entry, index subtable.
constexpr int bloc_num_sizes = 4, bloc_sizes = 8, bst_len = 48;
constexpr int ista_len = 8;

// How a range's glyphs are read: not at all, by the two readers that 1-bit
// strikes of (2,5) and (1,7) have always had (their bytes and lines stay as
// they were), by the reader of every format, or reported as not supported.
enum rng_kind { rk_none, rk_fmt25, rk_fmt17, rk_any, rk_other };

struct rng_info {
    glyph_rng g;
    rng_kind kind;
    uint16_t ifmt, imgfmt;
    uint32_t image_off;   // imageDataOffset, into bdat
    rdr arr;              // format 1: the offsets, checked to lie in bloc
    uint32_t image_size;  // format 2
    big_mtx m;            // format 2
    uint32_t sub;         // its place in strike_bits::subs
};

// One thread's storage, reused strike after strike.
struct strike_work {
    strike_bits sb;
    img_scratch sc;
    std::vector<rng_info> rngs;
    std::vector<glyph_rng> gr;
    strike_idx ix;
    bmf_file bf;
};

// What one strike's walk leaves for its commit.
struct strike_res {
    logbuf log;               // its lines, kept
    std::string tmp, path;    // the closed file under its temporary name, if any
    uint64_t work = 0;        // charged against walk_budget
    uint64_t img_used = 0;    // image bytes turned into records
    bool img_spent = false;   // the image budget ran out in or before it
    std::exception_ptr err;   // how it ended, if not normally
};

// The image budget as a strike finds it and leaves it.
struct img_budget {
    uint64_t left;
    bool spent;
};

struct walk_st {
    const strike_job &j;
    strike_work &w;
    strike_res &r;
    img_budget b;
};

// Grey strikes go to the reader of every format; other depths are read as
// one bit a pixel by the two old readers, as they always were.
bool grey(uint8_t depth)
{
    return depth == 2 || depth == 4 || depth == 8;
}

// Takes an index subtable as read_idx checked it, once, before the walk: a
// range whose tables do not lie inside bloc is passed over whole.
// A pair of formats that is not read is reported as such whatever its tables
// hold, once its header could be read.
rng_info read_rng(const strike_bits &sb, uint32_t k, logbuf &log)
{
    const idx_sub &x = sb.subs[k];
    rng_info r{};
    r.g = glyph_rng{x.first, x.last};
    r.ifmt = x.ifmt;
    r.imgfmt = x.imgfmt;
    r.image_off = x.image_off;
    r.sub = k;
    const bool legacy = !grey(sb.depth) && ((x.ifmt == 2 && x.imgfmt == 5) ||
                                            (x.ifmt == 1 && x.imgfmt == 7));
    if (x.err != be_range && x.head && !legacy &&
        !(pair_ok(x.ifmt, x.imgfmt) && depth_ok(sb.depth))) {
        r.kind = rk_other;
        return r;
    }
    switch (x.err) {
    case be_ok:
        if (x.ifmt == 2 && x.imgfmt == 5 && !grey(sb.depth)) {
            r.kind = rk_fmt25;
            r.image_size = x.image_size;
            r.m = x.m;
        } else if (x.ifmt == 1 && x.imgfmt == 7 && !grey(sb.depth)) {
            r.kind = rk_fmt17;
            r.arr = x.arr;
        } else {
            r.kind = depth_ok(sb.depth) ? rk_any : rk_other;
        }
        break;
    case be_fmt:
        r.kind = rk_other;
        break;
    case be_range:
        r.kind = rk_none;   // covers no glyph
        break;
    default:
        lprintf(log, "broken bitmap data: index subtable of glyphs %u-%u outside bloc\n",
                r.g.first, r.g.last);
        r.kind = rk_none;
        break;
    }
    return r;
}

// Charges n image bytes to the walk's budget and takes code c's slot; false
// when the budget is spent or every slot taken: the record is not made.
bool charge(walk_st &s, uint16_t c, uint64_t n)
{
    if (s.b.spent)
        return false;
    if (n > s.b.left) {
        lprintf(s.r.log, "broken bitmap data: images read too often, the rest passed over\n");
        s.b.spent = true;
        return false;
    }
    s.b.left -= n;
    s.r.img_used += n;
    return put_slot(s.w.bf, c, s.r.log);
}

void export_glyph(walk_st &s, uint16_t c, uint64_t img_pos, const big_mtx &m, uint16_t g)
{
    // The view runs on to the end of bdat, so that the rows are read in place.
    const uint32_t need = img_bytes(m.w, m.h);
    rdr img;
    if (!rd_has(s.j.bdat, img_pos, need) || !rd_from(s.j.bdat, img_pos, img)) {
        lprintf(s.r.log, "broken bitmap data: image of glyph %u outside bdat\n", g);
        return;
    }
    if (charge(s, c, need))
        add_rec(s.w.bf, bmp2bmf(img, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, rec_room(s.w.bf)));
}

// A glyph of any format, with the image budget charged what its decode reads.
void export_any(walk_st &s, const rng_info &r, uint16_t c, uint16_t g)
{
    glyph_pix px;
    // A composite stops placing components once it would spend the budget.
    const bits_err e =
        get_img(s.w.sb, s.w.sb.subs[r.sub], g, s.w.sc, px, s.b.spent ? 0 : s.b.left);
    if (e == be_none)
        return;
    if (e == be_fmt) {
        lprintf(s.r.log, "not supported bitmap format %02x-%02x\n", r.ifmt, r.imgfmt);
        return;
    }
    if (e == be_bdat) {
        lprintf(s.r.log, "broken bitmap data: image of glyph %u outside bdat\n", g);
        return;
    }
    if (e != be_ok) {
        lprintf(s.r.log, "broken bitmap data: glyph %u: %s\n", g, bits_msg(e));
        return;
    }
    for (int i = 0; i < bw_count; i++)
        if (px.warn & (1 << i))
            lprintf(s.r.log, "broken bitmap data: glyph %u: %s\n", g, warn_msg(i));
    if (charge(s, c, px.read))
        add_rec(s.w.bf, img2bmf(px, rec_room(s.w.bf)));
}

void match(walk_st &s, const rng_info &r, uint16_t c, uint16_t g)
{
    const uint64_t k = g - r.g.first;
    switch (r.kind) {
    case rk_none:
        break;
    case rk_other:
        lprintf(s.r.log, "not supported bitmap format %02x-%02x\n", r.ifmt, r.imgfmt);
        break;
    case rk_fmt25:
        export_glyph(s, c, uint64_t(r.image_off) + k * r.image_size, r.m, g);
        break;
    case rk_any:
        export_any(s, r, c, g);
        break;
    case rk_fmt17: {
        uint32_t o0 = 0, o1 = 0;
        rd_u32(r.arr, 4 * k, o0);
        rd_u32(r.arr, 4 * k + 4, o1);
        if (o0 == o1)
            break;   // the format's mark of a glyph without an image
        const uint64_t pos = uint64_t(r.image_off) + o0;
        big_mtx m;
        if (!rd_big(s.j.bdat, pos, m)) {
            lprintf(s.r.log, "broken bitmap data: image of glyph %u outside bdat\n", g);
            break;
        }
        export_glyph(s, c, pos + big_mtx_len, m, g);
        break;
    }
    }
}

void walk_one(walk_st &s, uint32_t i)
{
    const rdr bloc = s.j.bloc;
    bst_info b;
    rd_bst(bloc, i, b);   // i < n: the table lies inside bloc
    const uint32_t array_off = b.array_off, nsub = b.nsub;
    const uint8_t ppem = b.ppem_y;
    if (!rd_has(bloc, array_off, uint64_t(ista_len) * nsub)) {
        lprintf(s.r.log, "broken bitmap data: index array of strike(bmf-%dpt) outside bloc\n",
                ppem);
        return;
    }
    strike_work &w = s.w;
    open_bmf(w.bf, s.j.nm, s.j.hashsize, ppem, s.j.ofn, s.r.log);
    read_strike(bloc, s.j.bdat, i, w.sb);
    w.rngs.clear();
    w.gr.clear();
    for (uint32_t k = 0; k < nsub; k++) {
        w.rngs.push_back(read_rng(w.sb, k, s.r.log));
        w.gr.push_back(w.rngs.back().g);
    }
    const code_list &cl = s.j.codes;
    build_idx(w.ix, w.gr, cl, strike_match_cap);
    const strike_idx &ix = w.ix;
    uint64_t matches = 0;
    for (size_t n = 0; n < ix.ncodes; n++) {
        const uint32_t d = cl.dg[n];
        const uint16_t c = cl.code[n], g = cl.glyph[d];
        for (uint32_t e = ix.off[d]; e < ix.off[d + 1]; e++) {
            match(s, w.rngs[ix.ent[e]], c, g);
            if (++matches == strike_match_cap) {
                lprintf(s.r.log, "broken bitmap data: too many overlapping ranges in "
                                 "strike(bmf-%dpt), rest passed over\n", ppem);
                n = ix.ncodes;
                break;
            }
        }
    }
    close_bmf(w.bf, s.j.nm, s.r.tmp);
    s.r.path = w.bf.out.path;
    s.r.work = 65536 + nsub + matches;
}

// Walks strike i into r with the image budget b. Whatever ends it early is
// kept in r, to be raised when its turn to be committed comes.
void do_strike(const strike_job &j, strike_work &w, uint32_t i, img_budget b, strike_res &r)
{
    r = strike_res{};
    walk_st s{j, w, r, b};
    try {
        walk_one(s, i);
    } catch (...) {
        of_drop(w.bf.out);
        r.err = std::current_exception();
    }
    r.img_spent = s.b.spent;
}

img_budget whole_budget(const strike_job &j)
{
    return img_budget{img_read_factor * j.bdat.n + img_read_slack, false};
}
}

// Strikes walked ahead of their commit on other threads, each with the
// whole image budget, as if no strike came before it. Its commit takes such
// a result only when the strikes before it left enough of the budget for
// it, which a well-formed font always does; else it walks the strike again
// with what is left. Every result is then the one a serial walk gives.
struct strike_pool {

    strike_pool(const strike_job &j, uint32_t n, int jobs)
        : j_(j), res_(n), done_(n, 0), ahead_(2 * uint32_t(jobs))
    {
        // A thread the system will not start leaves the pool smaller.
        const int cpu = this_cpu();
        for (int t = 0; t < jobs; t++) {
            try {
                thr_.emplace_back([this, cpu] {
                    leave_cpu(cpu);
                    run();
                });
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    ~strike_pool()
    {
        {
            std::lock_guard<std::mutex> l(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        for (std::thread &t : thr_)
            t.join();
        for (strike_res &r : res_)
            of_unlink(r.tmp);
    }
    // Strike i's result, once it is there; i ascends from call to call.
    strike_res &get(uint32_t i)
    {
        std::unique_lock<std::mutex> l(mu_);
        committed_ = i;
        cv_.notify_all();
        cv_.wait(l, [&] { return done_[i] != 0; });
        return res_[i];
    }

    void run()
    {
        strike_work w;
        for (;;) {
            uint32_t i;
            {
                std::unique_lock<std::mutex> l(mu_);
                cv_.wait(l, [&] { return stop_ || next_ >= res_.size() || next_ < committed_ + ahead_; });
                if (stop_ || next_ >= res_.size())
                    return;
                i = next_++;
            }
            strike_res r;
            do_strike(j_, w, i, whole_budget(j_), r);
            {
                std::lock_guard<std::mutex> l(mu_);
                res_[i] = std::move(r);
                done_[i] = 1;
            }
            cv_.notify_all();
        }
    }

    const strike_job &j_;
    std::vector<strike_res> res_;
    std::vector<uint8_t> done_;
    uint32_t ahead_;   // strikes walked beyond the one being committed, at most
    std::mutex mu_;
    std::condition_variable cv_;
    uint32_t next_ = 0, committed_ = 0;
    bool stop_ = false;
    std::vector<std::thread> thr_;
};

void strike_pool_end::operator()(strike_pool *p) const
{
    delete p;
}

strike_set load_strikes(const sfnt_font &f, tbl_store &s, logbuf &log)
{
    uint32_t dat, loc;
    bitmap_tags(f, dat, loc);
    const TBLHD *blp = search_tbl(f, loc);
    if (!blp)
        quit("not found table[" + tag_str(loc) + "]");
    const TBLHD *bdp = search_tbl(f, dat);
    if (!bdp)
        quit("not found table[" + tag_str(dat) + "]");
    const TBLHD bl = *blp, bd = *bdp;
    if (!tbl_in_file(f, bl))
        broken_tbl(bl.tag);
    if (!tbl_in_file(f, bd))
        broken_tbl(bd.tag);
    unsigned char *m = tbl_room(s, size_t(bl.length) + bd.length);
    if (!tbl_read(f, bl, 0, bl.length, m))
        broken_tbl(bl.tag);
    if (!tbl_read(f, bd, 0, bd.length, m + bl.length))
        broken_tbl(bd.tag);
    strike_set ss{rdr{m, bl.length}, rdr{m + bl.length, bd.length}};
    if (!rd_u32(ss.bloc, bloc_num_sizes, ss.ns))
        broken_tbl(bl.tag);
    const uint64_t fit = (ss.bloc.n - bloc_sizes) / bst_len;
    if (ss.ns > fit)
        lprintf(log, "broken bitmap data: %llu of %u strikes lie outside bloc\n",
                static_cast<unsigned long long>(ss.ns - fit), ss.ns);
    ss.n = static_cast<uint32_t>(std::min<uint64_t>(ss.ns, fit));
    return ss;
}

strike_pool_ptr start_strikes(const strike_job &j, uint32_t n, int jobs)
{
    const int threads = static_cast<int>(std::min<uint32_t>(uint32_t(std::max(jobs, 1)), n));
    if (threads <= 1)
        return nullptr;
    strike_pool_ptr p(new strike_pool(j, n, threads));
    return p->thr_.empty() ? nullptr : std::move(p);   // none started: the walk is serial
}

void walk_strikes(const strike_job &j, uint32_t n, uint32_t ns, strike_pool *pool, logbuf &log)
{
    img_budget b = whole_budget(j);
    strike_work here;
    strike_res mine;
    uint64_t work = 0;
    for (uint32_t i = 0; i < n; i++) {
        if (work >= walk_budget) {
            lprintf(log, "broken bitmap data: too much work, %llu of %u strikes passed over\n",
                    static_cast<unsigned long long>(n - i), ns);
            break;
        }
        strike_res *r = &mine;
        if (pool) {
            r = &pool->get(i);
            if (b.spent || r->img_spent || r->img_used > b.left) {
                of_unlink(r->tmp);
                r = &mine;
            }
        }
        if (r == &mine)
            do_strike(j, here, i, b, mine);
        log_pass(r->log, log);
        if (r->err)
            std::rethrow_exception(r->err);
        if (!r->tmp.empty())
            commit_bmf(r->tmp, r->path, log);
        work += r->work;
        b.left -= std::min(b.left, r->img_used);
        b.spent = b.spent || r->img_spent;
    }
}
