#include "sfnt_in/ink_rows.h"
#include <cstring>

namespace {
uint64_t load_be64(const unsigned char *q)
{
    uint64_t v;
    std::memcpy(&v, q, 8);
    return __builtin_bswap64(v);
}

// Row bits [s, s + w) of the image in nw words, and a zero word behind
// them; p must hold 9 bytes beyond the byte of any bit read.
void get_row(const unsigned char *p, uint32_t s, uint32_t w, uint32_t nw, uint64_t *out)
{
    for (uint32_t i = 0; i < nw; i++) {
        const uint32_t n = s + 64 * i;
        const unsigned char *q = p + (n >> 3);
        const unsigned sh = n & 7;
        uint64_t v = load_be64(q);
        if (sh)
            v = v << sh | q[8] >> (8 - sh);
        out[i] = v;
    }
    if (w % 64)
        out[nw - 1] &= ~uint64_t(0) << (64 - w % 64);   // bits right of the row
    out[nw] = 0;
}

// The columns of the ink from the union of the rows' words.
void set_cols(const uint64_t *cols, ink_rows &r)
{
    for (int i = 0; i < row_words; i++)
        if (cols[i]) {
            r.minx = 64 * i + __builtin_clzll(cols[i]);
            break;
        }
    for (int i = row_words - 1; i >= 0; i--)
        if (cols[i]) {
            r.maxx = 64 * i + 63 - __builtin_ctzll(cols[i]);
            break;
        }
}
}

void load_bits(rdr img, uint8_t width, uint8_t height, ink_rows &r)
{
    // Rows are read a whole word at a time at any bit, so the image needs
    // slack bytes behind it: read in place when the view has them (bytes
    // past the image never reach the rows), else from a copy with zero
    // bytes behind it. An image shorter than its metrics say reads as blank
    // past its end.
    constexpr uint32_t slack = 16;   // a word read at any bit of the image ends inside
    const uint32_t need = (uint32_t(width) * height + 7) / 8;
    unsigned char pad[(255 * 255 + 7) / 8 + slack];
    const unsigned char *src = img.p;
    if (!rd_has(img, 0, uint64_t(need) + slack)) {
        const size_t have = img.n < need ? img.n : need;
        if (have)
            std::memcpy(pad, img.p, have);
        std::memset(pad + have, 0, need + slack - have);
        src = pad;
    }

    uint64_t cols[row_words] = {};
    r.nw = (width + 63u) / 64;
    r.minx = 0;
    r.maxx = -1;
    int miny = -1, maxy = -1;
    if (r.nw == 1) {
        // The common case, a row in one word, kept in registers; the first
        // and last rows with ink are kept without a branch a row.
        const uint64_t keep = ~uint64_t(0) << (64 - width);
        uint64_t all = 0;
        auto row = [&](uint32_t y, uint64_t v) {
            r.one[y] = v;
            all |= v;
            const int yy = int(y);
            maxy = v ? yy : maxy;
            miny = v && miny < 0 ? yy : miny;
        };
        if (width <= 57) {
            // A row starting at any bit of a byte ends inside its 8 bytes.
            for (uint32_t y = 0, s = 0; y < height; y++, s += width)
                row(y, load_be64(src + (s >> 3)) << (s & 7) & keep);
        } else {
            for (uint32_t y = 0, s = 0; y < height; y++, s += width) {
                const unsigned char *q = src + (s >> 3);
                const unsigned sh = s & 7;
                // Without a branch on sh either: the ninth byte's bits come
                // in shifted out of the way when sh is 0.
                row(y, (load_be64(q) << sh | (uint64_t(q[8]) << sh) >> 8) & keep);
            }
        }
        cols[0] = all;
    } else {
        for (int y = 0; y < height && width; y++) {
            uint64_t *w = r.wide[y];
            get_row(src, uint32_t(y) * width, width, r.nw, w);
            uint64_t any = 0;
            for (uint32_t i = 0; i < r.nw; i++) {
                cols[i] |= w[i];
                any |= w[i];
            }
            if (any) {
                miny = miny < 0 ? y : miny;
                maxy = y;
            }
        }
    }
    r.miny = miny;
    r.maxy = maxy;
    if (miny >= 0)
        set_cols(cols, r);
}

void load_levels(const uint8_t *lv, uint8_t width, uint8_t height, int from, ink_rows &r)
{
    uint64_t cols[row_words] = {};
    r.nw = (width + 63u) / 64;
    r.minx = 0;
    r.maxx = -1;
    r.miny = r.maxy = -1;
    for (int y = 0; y < height; y++) {
        uint64_t w[row_words] = {};
        for (int x = 0; x < width; x++)
            if (lv[y * width + x] >= from)
                w[x >> 6] |= uint64_t(1) << (63 - (x & 63));
        uint64_t any = 0;
        for (uint32_t i = 0; i < r.nw; i++) {
            cols[i] |= w[i];
            any |= w[i];
        }
        if (r.nw == 1)
            r.one[y] = w[0];
        else
            std::memcpy(r.wide[y], w, sizeof w);
        if (any) {
            r.miny = r.miny < 0 ? y : r.miny;
            r.maxy = y;
        }
    }
    if (r.miny >= 0)
        set_cols(cols, r);
}
