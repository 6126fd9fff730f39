// Which index subtable ranges of a strike cover a glyph: an index built once
// per strike, so the walk costs the matches it makes rather than codes times
// ranges. It gives exactly the entries a scan of the whole array would give,
// in array order.
#pragma once
#include <cstdint>
#include <vector>

struct glyph_rng {
    uint16_t first;
    uint16_t last;   // inclusive; a range with last < first covers nothing
};

struct strike_idx {
    std::vector<uint32_t> off;   // glyph g's ranges are ent[off[g] .. off[g + 1])
    std::vector<uint32_t> ent;   // range numbers, ascending for each glyph
    uint32_t last_code;          // the walk's last code, 0xFFFE unless capped
    // Scratch of the build, kept so that the strikes of a font reuse it.
    std::vector<int64_t> cover;
    std::vector<uint8_t> need;
    std::vector<uint16_t> ng;
    std::vector<uint32_t> pos;
};

// Indexes the glyphs of the codes that a walk stopping after cap matches
// reaches (codes 0 to 0xFFFE, ascending, each matched once per covering
// range); the glyphs of later codes get empty lists.
void build_idx(strike_idx &ix, const std::vector<glyph_rng> &rngs, const uint16_t *map,
               uint64_t cap);
