// A decoded glyph's pixels as rows of bits, and the box of the pixels set:
// the one look at an image that its bmf record and its BDF glyph are both
// made from.
#pragma once
#include <cstdint>
#include "sfnt_in/rdr.h"

// Words of a row of at most 255 pixels, with a zero word behind.
inline constexpr int row_words = 5;

// Row y's bits from its first column, most significant first. Left
// uninitialised: only the rows load_bits or load_levels wrote are read.
struct ink_rows {
    uint32_t nw = 0;                  // words a row
    uint64_t one[255];                // when nw is 1, the common case: a word a row
    uint64_t wide[255][row_words];    // else
    int minx = 0, maxx = -1;          // the box of the set bits, when miny >= 0
    int miny = -1, maxy = -1;
};

// The rows of a 1-bit image (bit n = y * width + x, most significant bit
// first, 1 ink). Bits beyond img are taken as blank; bytes of img beyond
// the image's own may be read (to read in place) but are never taken in.
void load_bits(rdr img, uint8_t width, uint8_t height, ink_rows &r);

// The rows of a grid of levels (lv[y * width + x]), a bit set where the
// level is from or more.
void load_levels(const uint8_t *lv, uint8_t width, uint8_t height, int from, ink_rows &r);

// Eight bits of row y from column x on, the first most significant; r.nw > 1.
inline unsigned row8(const ink_rows &r, int y, uint32_t x)
{
    const uint64_t *w = r.wide[y];
    const uint32_t i = x >> 6, sh = x & 63;
    uint64_t v = w[i] << sh;
    if (sh)
        v |= w[i + 1] >> (64 - sh);
    return static_cast<unsigned>(v >> 56);
}
