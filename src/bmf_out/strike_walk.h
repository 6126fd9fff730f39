// One strike's walk, the same in the strike's turn and on the pool's
// threads: the storage it reads and writes, what it leaves for its commit,
// and its steps. Where its glyphs go is walk_out's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include "platform/arena.h"
#include <string>
#include <vector>
#include "base/log.h"
#include "bdf_out/bdf.h"
#include "bmf_out/bmf.h"
#include "bmf_out/strike_idx.h"
#include "bmf_out/strike_job.h"
#include "bmf_out/walk_out.h"

// How a range's glyphs are read: not at all, by get_img, or reported as not
// supported.
enum rng_kind { rk_none, rk_any, rk_other };

struct rng_info {
    glyph_rng g;
    rng_kind kind;
    uint16_t ifmt, imgfmt;
    uint32_t sub;   // its place in strike_bits::subs
};

// One strike's storage, reused strike after strike: what its walk reads,
// and its file.
struct strike_work {
    explicit strike_work(arena *m = nullptr)
        : ix(m), bf(m)
    {
    }
    strike_bits sb;
    std::vector<rng_info> rngs;
    std::vector<glyph_rng> gr;
    strike_idx ix;
    bmf_file bf;
    bdf_font bdf;
    ofile bdf_out;
    // What choosing a strike's index subtables works in, kept from strike
    // to strike: fresh memory costs a fault a page, twice the faults of a
    // serial run when each strike took its own.
    std::vector<uint32_t> own, nxt, cnt, need;
    // The ranges of the subtables read_idx accepted, with their entries:
    // given to glyphs only when a strike has composites to look them up.
    std::vector<glyph_rng> ok_rng;
    std::vector<uint32_t> ok_ent;
    uint32_t nsub = 0;
    uint8_t ppem = 0;
};

// What one strike's walk leaves for its commit.
struct strike_res {
    logbuf log;               // its lines, kept
    int out = -1;             // the closed file, the sink's, if any
    int bdf_out = -1;         // the same of its BDF file, when one is made
    uint64_t work = 0;        // charged against walk_budget
    uint64_t img_used = 0;    // image bytes its glyphs took of the budget
    bool img_spent = false;   // the image budget ran out in or before it
    bool redo = false;        // walked ahead, it may not give what a walk in its turn gives
    std::exception_ptr err;   // how it ended, if not normally
};

// One strike's walk: what it reads, its storage, its result, and where its
// glyphs go.
struct walk_st {
    const strike_job &j;
    strike_work &w;
    img_scratch &sc;
    strike_res &r;
    walk_out o;
};

// Where a walk in the strike's turn puts its glyphs: straight into w.
walk_out strike_out(const strike_job &j, strike_work &w, img_budget b);

// A strike's file and index: false when its index array lies outside bloc,
// and the strike has no file.
bool begin_strike(walk_st &s, uint32_t i);

// The matches of codes [n0, n1) of those the index covers; a walk that
// reaches the cap stops there.
uint64_t walk_codes(walk_st &s, size_t n0, size_t n1);

// Closes the strike's file, which the result then holds.
void end_strike(walk_st &s, uint64_t matches);

// Walks strike i into r in its turn, charging b. Whatever ends it early is
// kept in r, to be raised when its turn to be committed comes.
void do_strike(const strike_job &j, strike_work &w, img_scratch &sc, uint32_t i, img_budget &b,
               strike_res &r);

struct strike_pool;

// Strike i as the pool walked it ahead, when that is what a walk in its
// turn with b gives (b is then charged); else null, the pool's files of it
// dropped, for the caller to walk it now. i ascends from call to call.
strike_res *pool_take(strike_pool &p, uint32_t i, img_budget &b);
// Word that bdat is in: the strikes begun so far may be walked.
void pool_bdat_in(strike_pool &p);
