// Where a strike's walk puts its glyphs, and the image bytes it may decode.
// The walk is written as if it were serial; a piece of a strike walked ahead
// on the pool's threads differs only in here: its glyphs go into a buffer
// the pool joins into the strike's files in code order, and it draws on a
// budget its strike's pieces share.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "base/log.h"
#include "bdf_out/bdf.h"
#include "bmf_out/bmf.h"
#include "bmf_out/bmf_layout.h"
#include "sfnt_in/rdr.h"
#include "sfnt_in/sbit_img.h"

// The image bytes a walk over the strikes may still decode.
struct img_budget {
    uint64_t left = 0;    // also the most one glyph's decode may take
    bool spent = false;   // ran out: the rest of the run's images are passed over
};

// The budget of a run whose bdat is bdat.
img_budget whole_budget(rdr bdat);

// Whether a strike walked ahead of its turn, as if no strike came before
// it, gives what a walk in its turn gives: when it neither ran out nor
// decoded more than b has left. Then b is charged its bytes.
bool take_ahead(img_budget &b, uint64_t used, bool spent);

// How much of its strike's budget a piece takes at a time.
constexpr uint64_t budget_share = 1 << 20;

// The records a piece of a strike is meant to make, and the most it may: a
// piece of the least codes at the largest size stays below it.
constexpr size_t piece_bytes = 64 * 1024;
constexpr size_t piece_min_codes = 16;
constexpr size_t piece_cap = piece_min_codes * bmf_rec_max + piece_bytes;

// The records of a piece of a strike's codes, walked apart from the
// strike's files and joined into them in code order.
struct piece_buf {
    // Room kept from piece to piece, grown without clearing: fresh memory
    // costs a fault a page, and pages never written are never faulted in.
    std::unique_ptr<unsigned char[]> bytes;
    size_t room = 0, len = 0;
    std::vector<uint16_t> codes;   // record k's code
    std::vector<uint32_t> ends;    // where record k ends in bytes
    bdf_font bdf;                  // with a BDF, its glyphs
    logbuf log;                    // its lines
};

struct walk_out {
    bmf_file *file = nullptr;   // the strike's bmf file, when glyphs go straight into it
    piece_buf *pc = nullptr;    // else the piece's buffer
    bdf_font *bdf = nullptr;    // where BDF glyphs go, with a BDF: the strike's or the piece's
    bool recs = true;           // records are made: a bmf file is written
    img_budget b;
    uint64_t used = 0;          // image bytes this walk decoded
    // A piece's: the budget its strike's pieces share, and the share of it
    // the piece holds.
    std::atomic<uint64_t> *shared = nullptr;
    uint64_t held = 0;
    // A piece that cannot give what the walk in its turn would (the shared
    // budget or its buffer ran out): it stops, and its strike is walked
    // again in its turn.
    bool halt = false;
};

// Charges n image bytes: false, with a line the first time, when the budget
// is spent; false when the piece halts.
bool spend(walk_out &o, uint64_t n, logbuf &log);

// Puts code's glyph into the strike's files or the piece, in a slot of the
// bmf file's hash table (a line when every slot is taken, and the glyph is
// dropped).
void put_glyph(walk_out &o, uint16_t code, const glyph_pix &px, logbuf &log);

// Gives back what a piece held of its strike's budget and did not spend.
void give_back(walk_out &o);
