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

// A strike's lines wait for its commit; past log_hold_max of them the
// commit walks it again in its turn, so that strikes ahead on every thread
// do not each hold millions of lines. True when they are let go.
bool let_go(logbuf &log)
{
    if (log.text.size() <= log_hold_max)
        return false;
    std::string().swap(log.text);
    return true;
}

// Where a strike is while the pool has it, in this order; a strike without
// codes to walk goes from waiting to closing.
enum class stage : uint8_t {
    waiting,   // not begun, or a thread opens its files and reads its index (bloc alone)
    walking,   // its pieces are handed out, walked and joined into its files in code order
    closing,   // every piece is in: a thread closes its files, or drops them
    done,      // the commit may take it
};
}

// Strikes walked ahead of their commit on other threads, each in pieces of
// its codes, so that the last strikes of a font keep every thread busy too.
// A strike is walked with the whole image budget, as if no strike came
// before it; its pieces draw on that budget together, and each piece meets
// the per-strike limits as if it were the whole strike. The pieces' records
// are joined into the strike's file, and their lines into its lines, in code
// order, which gives what the serial walk gives as long as nothing depends
// on what came before in the strike. So the commit takes the result only
// when the strikes before it left enough of the budget for all its pieces,
// and the pieces together stayed below the match cap and found a slot for
// each record: a well-formed font always passes. Else the commit walks the
// strike again with what is left.
//
// A thread's work comes in tasks: begin a strike, walk a piece (straight
// into the strike's files when it is the next in code order and no thread
// writes them, else into a buffer), join walked buffers into the files, or
// close them. Tasks are handed out and their outcomes taken in under mu_,
// by pick and settle; a task itself runs without it.
struct strike_pool {
    struct strike_run {
        stage st = stage::waiting;
        strike_work *w = nullptr;
        bool open = false;                 // its files are open: they are closed or dropped
        size_t per = 0;                    // codes a piece
        uint32_t pieces = 0;
        uint32_t handed = 0;               // pieces handed out, in code order
        uint32_t joined = 0;               // pieces whose glyphs are in the files
        bool busy = false;                 // a task writes the files
        std::vector<piece_buf *> walked;   // by piece: walked into a buffer, not joined yet
        uint64_t matches = 0;
        std::atomic<uint64_t> left{0};     // the image budget its pieces share
    };

    struct task {
        enum { none, begin, walk, join, close } kind = none;
        uint32_t i = 0;
        uint32_t p = 0, q = 0;        // walk: piece p; join: pieces [p, q)
        piece_buf *buf = nullptr;     // walk: its buffer; null: straight into the files
        bool skip = false;            // the strike is walked again anyway: nothing to do
        // What it did, for settle.
        bool open = false;            // begin: the strike's files are open
        size_t ncodes = 0;            // and the codes to walk
        uint64_t matches = 0, used = 0;
        bool spent = false;
        bool redo = false;            // the strike cannot be taken as walked ahead
    };

    strike_pool(const strike_job &j, uint32_t n, int jobs)
        : j_(j), dup_(dup_strikes(j.bloc, n)), res_(n), done_(n, 0), runs_(n),
          ahead_(2 * uint32_t(jobs)), look_(uint32_t(jobs) + 2), max_bufs_(2 * size_t(jobs) + 2)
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
            if (r.open && r.st != stage::done)
                of_drop(r.w->bf.out);   // stopped before its close
        for (strike_res &r : res_)
            drop_files(r);
    }
    void bdat_in()
    {
        {
            std::lock_guard<std::mutex> l(mu_);
            bdat_in_ = true;
        }
        work_cv_.notify_all();
    }
    strike_res *take(uint32_t i, img_budget &b)
    {
        std::unique_lock<std::mutex> l(mu_);
        committed_ = i;
        work_cv_.notify_all();   // the window of strikes to begin moves on
        done_cv_.wait(l, [&] { return done_[i] != 0; });
        strike_res &r = res_[i];
        if (!r.redo && take_ahead(b, r.img_used, r.img_spent))
            return &r;
        drop_files(r);
        std::string().swap(r.log.text);
        return nullptr;
    }

  private:
    void drop_files(strike_res &r)
    {
        if (r.out >= 0)
            j_.sink.abandon(r.out);
        if (r.bdf_out >= 0)
            j_.sink.abandon(r.bdf_out);
        r.out = r.bdf_out = -1;
    }

    bool bad(uint32_t i) const
    {
        const strike_res &r = res_[i];
        return r.redo || r.img_spent || r.err;
    }

    // A task that writes strike i's files: joining the pieces walked next in
    // code order, or closing them.
    bool take_files(uint32_t i, task &t)
    {
        strike_run &r = runs_[i];
        if (r.busy)
            return false;
        if (r.st == stage::closing) {
            t.kind = task::close;
        } else if (r.st == stage::walking && r.joined < r.pieces && r.walked[r.joined]) {
            t.kind = task::join;
            t.p = r.joined;
            t.q = t.p;
            while (t.q < r.pieces && r.walked[t.q])
                t.q++;
        } else {
            return false;
        }
        t.i = i;
        t.skip = bad(i);
        r.busy = true;
        return true;
    }

    // Piece next of strike i, when it may be walked now.
    bool take_piece(uint32_t i, task &t)
    {
        strike_run &r = runs_[i];
        if (!bdat_in_ || r.st != stage::walking || r.handed == r.pieces ||
            r.handed >= r.joined + look_)
            return false;
        // The piece that comes next in the files, when no task writes them,
        // is walked straight into them: the usual case, a strike's own
        // thread walking its pieces in order.
        const bool direct = r.handed == r.joined && !r.busy;
        if (!direct && free_buf_.empty()) {
            // Every piece handed out is walked and joined in its strike's
            // order, so some buffer always comes back.
            if (bufs_.size() >= max_bufs_)
                return false;
            bufs_.emplace_back(new piece_buf);
            free_buf_.push_back(bufs_.back().get());
        }
        t.kind = task::walk;
        t.i = i;
        t.p = r.handed++;
        t.skip = bad(i);
        if (direct) {
            r.busy = true;
        } else {
            t.buf = free_buf_.back();
            free_buf_.pop_back();
        }
        return true;
    }

    // The next task under mu_ for a thread whose own strike is own: work on
    // a strike's files first (short, and what lets the others go on), then
    // its own strike's next piece, else the next strike to begin, else a
    // piece of another strike, the first first. A file is written by one
    // task at a time, so each thread keeps to a strike of its own and
    // helps with the others only when no strike is left to begin. False
    // when there is no task yet; t.kind none when there never will be.
    bool pick(uint32_t own, task &t)
    {
        const uint32_t n = uint32_t(res_.size());
        for (uint32_t i = committed_; i < next_; i++)
            if (take_files(i, t))
                return true;
        if (own < n && take_piece(own, t))
            return true;
        while (next_ < n && dup_[next_])
            next_++;   // the commit passes over it: no walk, no storage
        if (next_ < n && next_ < committed_ + ahead_ && !free_work_.empty()) {
            t.kind = task::begin;
            t.i = next_++;
            strike_run &r = runs_[t.i];
            r.w = free_work_.back();
            free_work_.pop_back();
            return true;
        }
        // A thread is let go once every piece is handed out: the joins and
        // closes still to come are each taken by the thread that settles
        // what they wait for.
        bool more = next_ < n;
        for (uint32_t i = committed_; i < next_; i++) {
            const strike_run &r = runs_[i];
            more = more || (!dup_[i] && (r.st == stage::waiting ||
                                         (r.st == stage::walking && r.handed < r.pieces)));
            if (take_piece(i, t))
                return true;
        }
        t.kind = task::none;
        return !more;
    }

    // Takes in what task t did, under mu_: the one place where a strike's
    // stage moves on.
    void settle(const task &t)
    {
        if (t.kind == task::none)
            return;
        strike_run &r = runs_[t.i];
        strike_res &res = res_[t.i];
        res.redo = res.redo || t.redo;
        switch (t.kind) {
        case task::begin:
            r.open = t.open;
            if (t.ncodes == 0) {
                r.st = stage::closing;
                return;   // the settling thread closes it
            }
            r.per = piece_codes(r.w->ppem);
            r.left = whole_budget(j_.bdat).left;
            r.pieces = static_cast<uint32_t>((t.ncodes + r.per - 1) / r.per);
            r.walked.assign(r.pieces, nullptr);
            r.st = stage::walking;
            break;
        case task::walk:
            res.img_used += t.used;
            res.img_spent = res.img_spent || t.spent;
            r.matches += t.matches;
            if (t.buf) {
                // The buffer waits for the task that writes the files, or
                // the settling thread joins it: no task for another thread.
                r.walked[t.p] = t.buf;
                return;
            } else {
                r.joined++;
                r.busy = false;
            }
            break;
        case task::join:
            for (uint32_t k = t.p; k < t.q; k++) {
                free_buf_.push_back(r.walked[k]);
                r.walked[k] = nullptr;
            }
            r.joined = t.q;
            r.busy = false;
            break;
        case task::close:
            r.st = stage::done;
            free_work_.push_back(r.w);   // its storage is free for the next strike
            done_[t.i] = 1;
            done_cv_.notify_all();
            break;
        case task::none:
            break;
        }
        if (r.st == stage::walking && r.joined == r.pieces) {
            res.redo = res.redo || r.matches >= strike_match_cap;
            r.st = stage::closing;
            return;   // the settling thread closes it
        }
        work_cv_.notify_all();
    }

    void run()
    {
        img_scratch sc;
        uint32_t own = UINT32_MAX;
        task t;
        for (;;) {
            {
                std::unique_lock<std::mutex> l(mu_);
                settle(t);
                t = task{};
                work_cv_.wait(l, [&] { return stop_ || pick(own, t); });
                if (stop_ || t.kind == task::none)
                    return;
            }
            switch (t.kind) {
            case task::begin:
                own = t.i;
                begin(t, sc);
                break;
            case task::walk:
                walk(t, sc);
                break;
            case task::join:
                join(t);
                break;
            case task::close:
                close(t, sc);
                break;
            case task::none:
                break;
            }
        }
    }

    // The strike's result is this task's alone until it is walking.
    void begin(task &t, img_scratch &sc)
    {
        strike_run &r = runs_[t.i];
        strike_res &res = res_[t.i];
        res = strike_res{};
        walk_st s{j_, *r.w, sc, res, strike_out(j_, *r.w, whole_budget(j_.bdat))};
        bool open = false;
        try {
            open = begin_strike(s, t.i);
        } catch (...) {
            of_drop(r.w->bf.out);
            res.err = std::current_exception();
        }
        t.open = open;
        t.ncodes = open ? r.w->ix.ncodes : 0;
        res.redo = let_go(res.log);
    }

    void walk(task &t, img_scratch &sc)
    {
        strike_run &r = runs_[t.i];
        strike_res mine;
        walk_st s{j_, *r.w, sc, mine, strike_out(j_, *r.w, whole_budget(j_.bdat))};
        s.o.shared = &r.left;
        if (t.buf) {
            s.o.file = nullptr;
            s.o.pc = t.buf;
            if (j_.bdf) {
                bdf_begin(t.buf->bdf, bdf_head{.size = r.w->ppem}, 0);
                s.o.bdf = &t.buf->bdf;
            }
        }
        if (!t.skip) {
            try {
                t.matches = walk_codes(s, size_t(t.p) * r.per, size_t(t.p + 1) * r.per);
            } catch (...) {
                t.redo = true;   // the walk in its turn raises it again, after the lines before it
            }
        }
        give_back(s.o);
        t.used = s.o.used;
        t.spent = s.o.b.spent;
        t.redo = t.redo || s.o.halt;
        if (t.buf) {
            t.buf->log.text.swap(mine.log.text);
        } else {
            // In order: this task writes the strike's files and lines.
            strike_res &res = res_[t.i];
            log_pass(mine.log, res.log);
            t.redo = let_go(res.log) || t.redo;
        }
    }

    void join(task &t)
    {
        strike_work &w = *runs_[t.i].w;
        strike_res &res = res_[t.i];
        for (uint32_t k = t.p; k < t.q; k++) {
            piece_buf &b = *runs_[t.i].walked[k];
            if (!t.skip && !t.redo) {
                // A full hash table, or a write that failed, is the walk in
                // its turn's to report, at its record and after that
                // record's lines alone.
                try {
                    t.redo = !put_recs(w.bf, b.bytes.get(), b.codes.data(), b.ends.data(),
                                       b.codes.size());
                    if (!t.redo && j_.bdf)
                        bdf_join(w.bdf, b.bdf);
                } catch (...) {
                    t.redo = true;
                }
            }
            log_pass(b.log, res.log);
            t.redo = let_go(res.log) || t.redo;
            b.len = 0;
            b.codes.clear();
            b.ends.clear();
        }
    }

    // Closes the strike's files when it is to be kept, else drops them.
    void close(const task &t, img_scratch &sc)
    {
        strike_run &r = runs_[t.i];
        strike_res &res = res_[t.i];
        if (!r.open || t.skip) {
            of_drop(r.w->bf.out);
            return;
        }
        walk_st s{j_, *r.w, sc, res, strike_out(j_, *r.w, whole_budget(j_.bdat))};
        try {
            end_strike(s, r.matches);
        } catch (...) {
            of_drop(r.w->bf.out);
            res.err = std::current_exception();
        }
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

strike_res *pool_take(strike_pool &p, uint32_t i, img_budget &b)
{
    return p.take(i, b);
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
