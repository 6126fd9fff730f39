// One strike's walk, shared by the serial export and the pool's threads:
// the storage it reads and writes, what it leaves for its commit, and its
// steps.
#pragma once
#include <atomic>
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
#include "bmf_out/bmf_layout.h"
#include "bmf_out/img2bmf.h"
#include "bmf_out/strike_job.h"
#include "bmf_out/strike_idx.h"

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

// How much of its strike's image budget a piece takes at a time.
constexpr uint64_t budget_share = 1 << 20;

// The records a piece of a strike is meant to make, and the most it may: a
// piece of the least codes at the largest size stays below it.
constexpr size_t piece_bytes = 64 * 1024;
constexpr size_t piece_min_codes = 16;
constexpr size_t piece_cap = piece_min_codes * bmf_rec_max + piece_bytes;

// The records of a piece of a strike's codes, walked apart from the
// strike's file and joined into it in code order.
struct piece_buf {
    // Room kept from piece to piece, grown without clearing: fresh memory
    // costs a fault a page, and pages never written are never faulted in.
    std::unique_ptr<unsigned char[]> bytes;
    size_t room = 0, len = 0;
    std::vector<uint16_t> codes;        // record k's code
    std::vector<uint32_t> ends;         // where record k ends in bytes
    bdf_font bdf;                       // with a BDF, its glyphs, made as the records are
    logbuf log;                         // its lines
};

// What one strike's walk leaves for its commit.
struct strike_res {
    logbuf log;               // its lines, kept
    int out = -1;             // the closed file, the sink's, if any
    int bdf_out = -1;         // the same of its BDF file, when one is made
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

// A strike's file and index: false when its index array lies outside bloc,
// and the strike has no file.
bool begin_strike(walk_st &s, uint32_t i);

// The matches of codes [n0, n1) of those the index covers; a walk that
// reaches the cap stops there.
uint64_t walk_codes(walk_st &s, size_t n0, size_t n1);

// Closes the strike's file, which the result then holds.
void end_strike(walk_st &s, uint64_t matches);

// Walks strike i into r with the image budget b. Whatever ends it early is
// kept in r, to be raised when its turn to be committed comes.
void do_strike(const strike_job &j, strike_work &w, img_scratch &sc, uint32_t i, img_budget b,
               strike_res &r);

img_budget whole_budget(const strike_job &j);

struct strike_pool;

// The pool's side of the walk: strike i's result, once it is there (i
// ascends from call to call), and word that bdat is in.
strike_res &pool_result(strike_pool &p, uint32_t i);
void pool_bdat_in(strike_pool &p);
