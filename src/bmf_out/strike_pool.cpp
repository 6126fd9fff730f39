// The pool of threads the strikes are walked on.
#include "bmf_out/strike.h"
#include "bmf_out/strike_walk.h"
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include "platform/bigmem.h"

namespace {
constexpr size_t log_hold_max = 256 << 10;

// How many codes a piece of a strike walks: about piece_bytes of records at
// the strike's size, a record holding four bits a pixel of its ink box.
size_t piece_codes(uint8_t ppem)
{
    const size_t rec = 16 + size_t(ppem) * (ppem + 1u) / 2;
    return std::clamp<size_t>(piece_bytes / rec, piece_min_codes, 8192);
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
        : j_(j), dup_(dup_strikes(j.bloc, n)), res_(n), done_(n, 0), runs_(n),
          ahead_(2 * uint32_t(jobs)),
          look_(uint32_t(jobs) + 2), max_bufs_(2 * size_t(jobs) + 2)
    {
        // The index and hash table of each strike's storage (a slot a
        // code; an offset and about one entry a glyph) lie in one block,
        // which huge pages back when it is large enough to fill most of
        // one: threads that begin strikes at once would otherwise each
        // fault their storage in a page at a time.
        const size_t G = j.codes.glyph.size();
        const size_t per = (size_t(bmf_slot_len) * j.hashsize + 12 * (G + 1) + 4096 + 63) / 64 * 64;
        const size_t all = per * size_t(jobs);
        arena_ = big_alloc(all < big_page / 2 ? all : (all + big_page - 1) / big_page * big_page);
        for (int t = 0; t < jobs; t++) {
            mem_.emplace_back(new arena{arena_.p + per * size_t(t), per});
            work_.emplace_back(new strike_work(mem_.back().get()));
            free_work_.push_back(work_.back().get());
        }
        // A thread the system will not start leaves the pool smaller.
        for (int t = 0; t < jobs; t++) {
            try {
                thr_.emplace_back([this] { run(); });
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
        for (strike_res &r : res_) {
            if (r.out >= 0)
                j_.sink.abandon(r.out);
            if (r.bdf_out >= 0)
                j_.sink.abandon(r.bdf_out);
        }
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
            open = !dup_[i] && begin_strike(s, i);
        } catch (...) {
            of_drop(r.w->bf.out);
            res.err = std::current_exception();
        }
        std::unique_lock<std::mutex> l(mu_);
        hold(res);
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
        if (t.buf && j_.bdf)
            bdf_begin(t.buf->bdf, bdf_head{{}, {}, {}, r.w->ppem, 0, 0, false}, 0);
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
            hold(res);
            r.joined++;
        }
        while (r.joined < r.pieces && r.walked[r.joined]) {
            piece_buf *b = r.walked[r.joined];
            const bool skip = res.bad || res.err;
            l.unlock();
            bool failed = false;
            if (!skip) {
                try {
                    failed = !put_recs(r.w->bf, b->bytes.get(), b->codes.data(), b->ends.data(),
                                       b->codes.size());
                    if (!failed && r.w->bf.bdf)
                        bdf_join(*r.w->bf.bdf, b->bdf);
                } catch (...) {
                    failed = true;
                }
            }
            l.lock();
            // A full hash table, or a write that failed, is the serial walk's
            // to report, at its record and after that record's lines alone.
            res.bad = res.bad || failed;
            log_pass(b->log, res.log);
            hold(res);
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

    // A strike's lines wait for its commit; past log_hold_max of them the
    // commit walks it again in its turn, so that strikes ahead on every
    // thread do not each hold millions of lines.
    static void hold(strike_res &res)
    {
        if (res.log.text.size() <= log_hold_max)
            return;
        res.bad = true;
        std::string().swap(res.log.text);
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
    std::vector<uint8_t> dup_;   // strikes the commit passes over, not walked
    std::vector<strike_res> res_;
    std::vector<uint8_t> done_;
    std::vector<strike_run> runs_;
    uint32_t ahead_;   // strikes begun beyond the one being committed, at most
    uint32_t look_;    // pieces of a strike handed out beyond those joined, at most
    size_t max_bufs_;  // piece buffers, at most
    big_mem arena_;
    std::vector<std::unique_ptr<arena>> mem_;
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

strike_res &pool_result(strike_pool &p, uint32_t i)
{
    return p.get(i);
}

void pool_bdat_in(strike_pool &p)
{
    p.bdat_in();
}

void strike_pool_end::operator()(strike_pool *p) const
{
    delete p;
}

strike_pool_ptr start_strikes(const strike_job &j, uint32_t n, int jobs)
{
    const int threads = static_cast<int>(std::min<uint32_t>(uint32_t(std::max(jobs, 1)), n));
    if (threads <= 1)
        return nullptr;
    strike_pool_ptr p(new strike_pool(j, n, threads));
    return p->thr_.empty() ? nullptr : std::move(p);   // none started: the walk is serial
}
