// Which index subtable ranges of a strike cover a glyph: an index built once
// per strike, so the walk costs the matches it makes rather than codes times
// ranges. It gives exactly the entries a scan of the whole array would give,
// in array order.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/arena.h"
#include <vector>

struct glyph_rng {
    uint16_t first;
    uint16_t last;   // inclusive; a range with last < first covers nothing
};

// The mapped codes of a run, made once for all its strikes: codes 0 to
// 0xFFFE that have a glyph, ascending, each with its glyph's place in the
// list of distinct mapped glyphs.
struct code_list {
    std::vector<uint16_t> code;
    std::vector<uint32_t> dg;      // code[i]'s glyph is glyph[dg[i]]
    std::vector<uint16_t> glyph;   // distinct mapped glyphs, ascending
    // below[g]: how many of them are less than g (g up to 65,536), so that
    // the mapped glyphs of a range are found without a search. Glyph 0 is
    // never among them, so the count fits in 16 bits.
    std::vector<uint16_t> below;
};

// map: the glyph of each of the 65,536 codes (0: none).
void make_codes(const uint16_t *map, code_list &cl);

struct strike_idx {
    explicit strike_idx(arena *m = nullptr)
        : off(m), ent(m), cover(m), need(m), ng(m), ngat(m), pos(m)
    {
    }
    arena_vec<uint32_t> off;   // glyph[d]'s ranges are ent[off[d] .. off[d + 1])
    arena_vec<uint32_t> ent;   // range numbers, ascending for each glyph
    size_t ncodes = 0;                // the walk covers code[0 .. ncodes)
    // Scratch of a build for a walk the cap cuts short, kept so that the
    // strikes of a font reuse it.
    arena_vec<uint32_t> cover;   // how many ranges cover each glyph
    arena_vec<uint8_t> need;
    arena_vec<uint32_t> ng;     // the needed glyphs that ranges cover
    arena_vec<uint32_t> ngat;   // ngat[d]: where the first of ng not below d stands
    arena_vec<uint32_t> pos;
};

// Indexes the glyphs of the codes that a walk stopping after cap matches
// reaches (the codes in order, each matched once per covering range); the
// glyphs of later codes get empty lists.
void build_idx(strike_idx &ix, const std::vector<glyph_rng> &rngs, const code_list &cl,
               uint64_t cap);
