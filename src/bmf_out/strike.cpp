#include "bmf_out/strike.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory_resource>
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

// One strike's storage, reused strike after strike: what its walk reads,
// and its file.
struct strike_work {
    explicit strike_work(std::pmr::memory_resource *m = std::pmr::get_default_resource())
        : ix(m), bf(m)
    {
    }
    strike_bits sb;
    std::vector<rng_info> rngs;
    std::vector<glyph_rng> gr;
    strike_idx ix;
    bmf_file bf;
    uint32_t nsub = 0;
    uint8_t ppem = 0;
};

// How much of its strike's image budget a piece takes at a time.
constexpr uint64_t budget_share = 1 << 20;

// The records a piece of a strike is meant to make, and the most it may: a
// piece of the least codes at the largest size stays below it.
constexpr size_t piece_bytes = 64 * 1024;
constexpr size_t piece_min_codes = 16;
constexpr size_t piece_cap = piece_min_codes * bmf_rec_max + piece_bytes;

// How many codes a piece of a strike walks: about piece_bytes of records at
// the strike's size, a record holding four bits a pixel of its ink box.
size_t piece_codes(uint8_t ppem)
{
    const size_t rec = 16 + size_t(ppem) * (ppem + 1u) / 2;
    return std::clamp<size_t>(piece_bytes / rec, piece_min_codes, 8192);
}

// The records of a piece of a strike's codes, walked apart from the
// strike's file and joined into it in code order.
struct piece_buf {
    // Room kept from piece to piece, grown without clearing: fresh memory
    // costs a fault a page, and pages never written are never faulted in.
    std::unique_ptr<unsigned char[]> bytes;
    size_t room = 0, len = 0;
    std::vector<uint16_t> codes;        // record k's code
    std::vector<uint32_t> ends;         // where record k ends in bytes
    logbuf log;                         // its lines
};

// What one strike's walk leaves for its commit.
struct strike_res {
    logbuf log;               // its lines, kept
    std::string tmp, path;    // the closed file under its temporary name, if any
    uint64_t work = 0;        // charged against walk_budget
    uint64_t img_used = 0;    // image bytes turned into records
    bool bad = false;         // its pieces may not give the serial result: walk it again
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
    img_scratch &sc;
    strike_res &r;
    img_budget b;
    piece_buf *pc = nullptr;   // where records go, if not into w.bf
    std::atomic<uint64_t> *shared = nullptr;   // for a piece: the strike's budget left
    uint64_t allow = 0;                        // the share of it the piece holds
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
    if (s.shared && (n > s.allow || (s.pc && s.pc->len > piece_cap))) {
        // The pieces of a strike share its budget, taken from it a share at
        // a time, and a piece's records stay within piece_cap: past either,
        // the strike is walked again.
        const uint64_t want = std::max(n - s.allow, budget_share);
        uint64_t left = s.shared->load(std::memory_order_relaxed);
        do {
            if (want > left || (s.pc && s.pc->len > piece_cap)) {
                s.b.spent = true;
                return false;
            }
        } while (!s.shared->compare_exchange_weak(left, left - want, std::memory_order_relaxed));
        s.allow += want;
    }
    if (s.shared)
        s.allow -= n;
    s.b.left -= n;
    s.r.img_used += n;
    if (s.pc) {
        s.pc->codes.push_back(c);   // its slot is taken when the piece is joined
        return true;
    }
    return put_slot(s.w.bf, c, s.r.log);
}

// Where the next record is built: room for the largest one.
unsigned char *room(walk_st &s)
{
    if (!s.pc)
        return rec_room(s.w.bf);
    piece_buf &p = *s.pc;
    if (p.room < p.len + bmf_rec_max) {
        const size_t n = std::max({p.len + bmf_rec_max, 2 * p.room, piece_bytes + bmf_rec_max});
        std::unique_ptr<unsigned char[]> b(new unsigned char[n]);
        if (p.len)
            std::memcpy(b.get(), p.bytes.get(), p.len);
        p.bytes = std::move(b);
        p.room = n;
    }
    return p.bytes.get() + p.len;
}

void added(walk_st &s, int len)
{
    if (!s.pc) {
        add_rec(s.w.bf, len);
        return;
    }
    s.pc->len += size_t(len);
    s.pc->ends.push_back(static_cast<uint32_t>(s.pc->len));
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
        added(s, bmp2bmf(img, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, room(s)));
}

// A glyph of any format, with the image budget charged what its decode reads.
void export_any(walk_st &s, const rng_info &r, uint16_t c, uint16_t g)
{
    glyph_pix px;
    // A composite stops placing components once it would spend the budget.
    const bits_err e =
        get_img(s.w.sb, s.w.sb.subs[r.sub], g, s.sc, px, s.b.spent ? 0 : s.b.left);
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
        added(s, img2bmf(px, room(s)));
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

// A strike's file and index: false when its index array lies outside bloc,
// and the strike has no file.
bool begin_strike(walk_st &s, uint32_t i)
{
    const rdr bloc = s.j.bloc;
    bst_info b;
    rd_bst(bloc, i, b);   // i < n: the table lies inside bloc
    const uint32_t array_off = b.array_off, nsub = b.nsub;
    const uint8_t ppem = b.ppem_y;
    if (!rd_has(bloc, array_off, uint64_t(ista_len) * nsub)) {
        lprintf(s.r.log, "broken bitmap data: index array of strike(bmf-%dpt) outside bloc\n",
                ppem);
        return false;
    }
    strike_work &w = s.w;
    w.nsub = nsub;
    w.ppem = ppem;
    open_bmf(w.bf, s.j.nm, s.j.hashsize, ppem, s.j.ofn, s.r.log);
    read_strike(bloc, s.j.bdat, i, w.sb);
    w.rngs.clear();
    w.gr.clear();
    for (uint32_t k = 0; k < nsub; k++) {
        w.rngs.push_back(read_rng(w.sb, k, s.r.log));
        w.gr.push_back(w.rngs.back().g);
    }
    build_idx(w.ix, w.gr, s.j.codes, strike_match_cap);
    return true;
}

// The matches of codes [n0, n1) of those the index covers; a walk that
// reaches the cap stops there.
uint64_t walk_codes(walk_st &s, size_t n0, size_t n1)
{
    const code_list &cl = s.j.codes;
    const strike_idx &ix = s.w.ix;
    uint64_t matches = 0;
    for (size_t n = n0; n < std::min(n1, ix.ncodes); n++) {
        const uint32_t d = cl.dg[n];
        const uint16_t c = cl.code[n], g = cl.glyph[d];
        for (uint32_t e = ix.off[d]; e < ix.off[d + 1]; e++) {
            match(s, s.w.rngs[ix.ent[e]], c, g);
            if (++matches == strike_match_cap) {
                lprintf(s.r.log, "broken bitmap data: too many overlapping ranges in "
                                 "strike(bmf-%dpt), rest passed over\n", s.w.ppem);
                return matches;
            }
        }
    }
    return matches;
}

void end_strike(walk_st &s, uint64_t matches)
{
    close_bmf(s.w.bf, s.j.nm, s.r.tmp);
    s.r.path = s.w.bf.out.path;
    s.r.work = 65536 + s.w.nsub + matches;
}

// Walks strike i into r with the image budget b. Whatever ends it early is
// kept in r, to be raised when its turn to be committed comes.
void do_strike(const strike_job &j, strike_work &w, img_scratch &sc, uint32_t i, img_budget b,
               strike_res &r)
{
    r = strike_res{};
    walk_st s{j, w, sc, r, b};
    try {
        if (begin_strike(s, i))
            end_strike(s, walk_codes(s, 0, SIZE_MAX));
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

// Strikes walked ahead of their commit on other threads, each in pieces of
// its codes, so that the last strikes of a font keep every thread busy too.
// A strike is walked with the whole image budget, as if no strike came
// before it; its pieces draw on that budget together, and each piece meets
// the per-strike limits as if it were the whole strike. The pieces' records
// are joined into the strike's file, and their lines into its lines, in code
// order, which gives what the serial walk gives as long as nothing depends
// on what came before in the strike. So the strike's commit takes the result
// only when the strikes before it left enough of the budget for all its
// pieces, and the pieces together stayed below the match cap and found a
// slot for each record: a well-formed font always passes. Else the commit
// walks the strike again with what is left.
struct strike_pool {
    // A strike while the pool has it.
    struct strike_run {
        int phase = 0;   // 0 not begun, 1 beginning, 2 in pieces, 3 done
        strike_work *w = nullptr;
        size_t per = 0;                        // codes a piece
        uint32_t pieces = 0, handed = 0, joined = 0;
        std::vector<piece_buf *> walked;       // by piece, until joined
        bool joining = false;                  // a thread is joining pieces
        uint64_t matches = 0;
        std::atomic<uint64_t> left{0};         // the image budget its pieces share
    };

    strike_pool(const strike_job &j, uint32_t n, int jobs)
        : j_(j), res_(n), done_(n, 0), runs_(n), ahead_(2 * uint32_t(jobs)),
          look_(uint32_t(jobs) + 2), max_bufs_(2 * size_t(jobs) + 2)
    {
        // The index and hash table of each strike's storage lie in one
        // block, which huge pages back when it is large enough to fill
        // most of one: threads that begin strikes at once would otherwise
        // each fault their storage in a page at a time.
        // A slot a code, and an offset and about one entry a glyph.
        const size_t G = j.codes.glyph.size();
        const size_t per = (size_t(bmf_slot_len) * j.hashsize + 12 * (G + 1) + 4096 + 63) / 64 * 64;
        const size_t all = per * size_t(jobs);
        arena_ = big_alloc(all < big_page / 2 ? all : (all + big_page - 1) / big_page * big_page);
        for (int t = 0; t < jobs; t++) {
            mem_.emplace_back(new std::pmr::monotonic_buffer_resource(
                arena_.p + per * size_t(t), per, std::pmr::new_delete_resource()));
            work_.emplace_back(new strike_work(mem_.back().get()));
            free_work_.push_back(work_.back().get());
        }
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
        work_cv_.notify_all();
        for (std::thread &t : thr_)
            t.join();
        for (strike_run &r : runs_)
            if (r.w && r.phase != 3)
                of_drop(r.w->bf.out);   // stopped between its pieces
        for (strike_res &r : res_)
            of_unlink(r.tmp);
    }
    // bdat is loaded: the strikes begun so far may be walked.
    void bdat_in()
    {
        {
            std::lock_guard<std::mutex> l(mu_);
            bdat_in_ = true;
        }
        work_cv_.notify_all();
    }
    // Strike i's result, once it is there; i ascends from call to call.
    strike_res &get(uint32_t i)
    {
        std::unique_lock<std::mutex> l(mu_);
        committed_ = i;
        work_cv_.notify_all();   // the window of strikes to begin moves on
        done_cv_.wait(l, [&] { return done_[i] != 0; });
        return res_[i];
    }

  private:
    struct task {
        enum { none, begin, piece } kind = none;
        uint32_t i = 0, p = 0;
        piece_buf *buf = nullptr;
        bool skip = false;   // the strike is to be walked again anyway
    };

    // Hands t piece p of strike i under mu_ when it may be walked now.
    bool take_piece(uint32_t i, task &t)
    {
        strike_run &r = runs_[i];
        if (!bdat_in_ || r.phase != 2 || r.handed == r.pieces || r.handed >= r.joined + look_)
            return false;
        // The piece that comes next in the file, when no thread is joining,
        // is walked straight into it: the usual case, a strike's own thread
        // walking its pieces in order.
        const bool direct = r.handed == r.joined && !r.joining;
        if (!direct && free_buf_.empty()) {
            // Every piece handed out is walked and joined in its strike's
            // order, so some buffer always comes back.
            if (bufs_.size() >= max_bufs_)
                return false;
            bufs_.emplace_back(new piece_buf);
            free_buf_.push_back(bufs_.back().get());
        }
        t.kind = task::piece;
        t.i = i;
        t.p = r.handed++;
        t.skip = res_[i].bad || res_[i].img_spent || res_[i].err;
        if (direct) {
            r.joining = true;
            t.buf = nullptr;
        } else {
            t.buf = free_buf_.back();
            free_buf_.pop_back();
        }
        return true;
    }

    // The next task under mu_ for a thread whose own strike is own: its next
    // piece, else the next strike to begin, else a piece of another strike,
    // the first first. A file is written by one thread at a time, so each
    // thread keeps to a strike of its own and helps with the others only
    // when no strike is left to begin. False when there is no task yet;
    // t.kind none when there never will be.
    bool pick(uint32_t own, task &t)
    {
        if (own < res_.size() && take_piece(own, t))
            return true;
        if (next_ < res_.size() && next_ < committed_ + ahead_ && !free_work_.empty()) {
            t.kind = task::begin;
            t.i = next_++;
            runs_[t.i].phase = 1;
            runs_[t.i].w = free_work_.back();
            free_work_.pop_back();
            return true;
        }
        bool more = next_ < res_.size();
        for (uint32_t i = committed_; i < next_; i++) {
            const strike_run &r = runs_[i];
            more = more || r.phase == 1 || (r.phase == 2 && r.handed < r.pieces);
            if (take_piece(i, t))
                return true;
        }
        t.kind = task::none;
        return !more;
    }

    void run()
    {
        img_scratch sc;
        uint32_t own = UINT32_MAX;
        for (;;) {
            task t;
            {
                std::unique_lock<std::mutex> l(mu_);
                work_cv_.wait(l, [&] { return stop_ || pick(own, t); });
                if (stop_ || t.kind == task::none)
                    return;
            }
            if (t.kind == task::begin) {
                own = t.i;
                begin(t.i, sc);
            } else {
                piece(t, sc);
            }
        }
    }

    void begin(uint32_t i, img_scratch &sc)
    {
        strike_run &r = runs_[i];
        strike_res &res = res_[i];   // this thread's alone until the strike is done
        res = strike_res{};
        walk_st s{j_, *r.w, sc, res, whole_budget(j_)};
        bool open = false;
        try {
            open = begin_strike(s, i);
        } catch (...) {
            of_drop(r.w->bf.out);
            res.err = std::current_exception();
        }
        std::unique_lock<std::mutex> l(mu_);
        const size_t ncodes = open ? r.w->ix.ncodes : 0;
        if (ncodes == 0) {
            l.unlock();
            finish(i, sc, open);
            return;
        }
        r.per = piece_codes(r.w->ppem);
        r.left = whole_budget(j_).left;
        r.pieces = static_cast<uint32_t>((ncodes + r.per - 1) / r.per);
        r.walked.assign(r.pieces, nullptr);
        r.phase = 2;
        work_cv_.notify_all();
    }

    void piece(const task &t, img_scratch &sc)
    {
        strike_run &r = runs_[t.i];
        strike_res mine;
        // Without a buffer, the piece's records go straight into the file.
        walk_st s{j_, *r.w, sc, mine, whole_budget(j_), t.buf, &r.left};
        uint64_t matches = 0;
        if (!t.skip) {
            try {
                matches = walk_codes(s, size_t(t.p) * r.per, size_t(t.p + 1) * r.per);
            } catch (...) {
                mine.err = std::current_exception();
            }
        }
        r.left.fetch_add(s.allow, std::memory_order_relaxed);   // the share it did not use
        std::unique_lock<std::mutex> l(mu_);
        strike_res &res = res_[t.i];
        res.img_used += mine.img_used;
        res.img_spent = res.img_spent || s.b.spent;
        // Where a piece ended early, the serial walk may go on.
        res.bad = res.bad || mine.err;
        r.matches += matches;
        if (t.buf) {
            t.buf->log.text.swap(mine.log.text);
            r.walked[t.p] = t.buf;
            if (r.joining)
                return;   // the thread joining this strike's pieces takes it too
            r.joining = true;
        } else {
            log_pass(mine.log, res.log);   // in order: this thread holds the file
            r.joined++;
        }
        while (r.joined < r.pieces && r.walked[r.joined]) {
            piece_buf *b = r.walked[r.joined];
            const bool skip = res.bad || res.err;
            l.unlock();
            bool full = false;
            std::exception_ptr err;
            if (!skip) {
                try {
                    full = !put_recs(r.w->bf, b->bytes.get(), b->codes.data(), b->ends.data(),
                                     b->codes.size());
                } catch (...) {
                    err = std::current_exception();
                }
            }
            l.lock();
            res.bad = res.bad || full;   // the hash table's warning comes from the serial walk
            log_pass(b->log, res.log);
            if (err && !res.err)
                res.err = err;
            b->len = 0;
            b->codes.clear();
            b->ends.clear();
            free_buf_.push_back(b);
            r.walked[r.joined++] = nullptr;
        }
        work_cv_.notify_all();   // buffers back, and pieces further on may go out
        if (r.joined == r.pieces) {
            res.bad = res.bad || r.matches >= strike_match_cap;
            const bool keep = !res.bad && !res.err;
            l.unlock();
            finish(t.i, sc, keep);
            return;
        }
        r.joining = false;
    }

    // Strike i is walked: its file is closed when it is to be kept, else
    // removed, and the commit may take it.
    void finish(uint32_t i, img_scratch &sc, bool keep)
    {
        strike_run &r = runs_[i];
        strike_res &res = res_[i];
        if (keep) {
            walk_st s{j_, *r.w, sc, res, whole_budget(j_)};
            try {
                end_strike(s, r.matches);
            } catch (...) {
                of_drop(r.w->bf.out);
                res.err = std::current_exception();
            }
        } else {
            of_drop(r.w->bf.out);
        }
        {
            std::lock_guard<std::mutex> l(mu_);
            r.phase = 3;
            free_work_.push_back(r.w);
            done_[i] = 1;
        }
        done_cv_.notify_all();
        work_cv_.notify_all();   // its storage is free for the next strike
    }

    const strike_job &j_;
    std::vector<strike_res> res_;
    std::vector<uint8_t> done_;
    std::vector<strike_run> runs_;
    uint32_t ahead_;   // strikes begun beyond the one being committed, at most
    uint32_t look_;    // pieces of a strike handed out beyond those joined, at most
    size_t max_bufs_;  // piece buffers, at most
    big_mem arena_;
    std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> mem_;
    std::vector<std::unique_ptr<strike_work>> work_;
    std::vector<strike_work *> free_work_;
    std::vector<std::unique_ptr<piece_buf>> bufs_;
    std::vector<piece_buf *> free_buf_;
    std::mutex mu_;
    // Workers wait on work_cv_ for a task, the commit on done_cv_ for its
    // strike, so that neither is woken for the other's news.
    std::condition_variable work_cv_, done_cv_;
    uint32_t next_ = 0, committed_ = 0;
    bool bdat_in_ = false;   // begins need only bloc; walks wait for bdat
    bool stop_ = false;

  public:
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
    unsigned char *m = tbl_bulk(s, size_t(bl.length) + bd.length);
    if (!tbl_read(f, bl, 0, bl.length, m))
        broken_tbl(bl.tag);
    strike_set ss{rdr{m, bl.length}, rdr{m + bl.length, bd.length}};
    ss.bd = bd;
    ss.room = m + bl.length;
    if (!rd_u32(ss.bloc, bloc_num_sizes, ss.ns))
        broken_tbl(bl.tag);
    const uint64_t fit = (ss.bloc.n - bloc_sizes) / bst_len;
    if (ss.ns > fit)
        lprintf(log, "broken bitmap data: %llu of %u strikes lie outside bloc\n",
                static_cast<unsigned long long>(ss.ns - fit), ss.ns);
    ss.n = static_cast<uint32_t>(std::min<uint64_t>(ss.ns, fit));
    return ss;
}

void load_bdat(const sfnt_font &f, const strike_set &ss, strike_pool *pool)
{
    if (!tbl_read(f, ss.bd, 0, ss.bd.length, ss.room))
        broken_tbl(ss.bd.tag);
    if (pool)
        pool->bdat_in();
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
    img_scratch sc;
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
            if (b.spent || r->img_spent || r->img_used > b.left || r->bad) {
                of_unlink(r->tmp);
                r = &mine;
            }
        }
        if (r == &mine)
            do_strike(j, here, sc, i, b, mine);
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
