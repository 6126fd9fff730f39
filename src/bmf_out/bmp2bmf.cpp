#include "bmf_out/bmp2bmf.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include "platform/byteord.h"

namespace {
// Eight pixels, most significant bit first, as the four record bytes they
// become: the ink value in the high four bits for an inked left pixel of a
// pair, in the low four bits for the right one.
struct pix_tbl {
    unsigned char b[256][4];
    constexpr pix_tbl() : b{}
    {
        for (int v = 0; v < 256; v++)
            for (int k = 0; k < 4; k++)
                b[v][k] = static_cast<unsigned char>((v >> (7 - 2 * k) & 1 ? rec_ink << 4 : 0) |
                                                     (v >> (6 - 2 * k) & 1 ? rec_ink : 0));
    }
};
constexpr pix_tbl pix;

// A row of at most 255 pixels as words of bits from its first column, most
// significant first, with a zero word behind.
constexpr int row_words = 5;
using row_bits = uint64_t[row_words];

uint64_t load_be64(const unsigned char *q)
{
    uint64_t v;
    std::memcpy(&v, q, 8);
    return __builtin_bswap64(v);
}

// Row bits [s, s + w) of the image in nw words, and a zero word behind
// them; p must hold 9 bytes beyond the byte of any bit read.
void get_row(const unsigned char *p, uint32_t s, uint32_t w, uint32_t nw, row_bits out)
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

// Eight pixels as the four record bytes they become, as a word in memory
// order, so that two loads make sixteen pixels' eight bytes.
struct pix_words {
    uint32_t w[256];
    constexpr pix_words() : w{}
    {
        for (int v = 0; v < 256; v++)
            for (int k = 0; k < 4; k++) {
                const int sh = std::endian::native == std::endian::little ? 8 * k : 24 - 8 * k;
                w[v] |= uint32_t(pix.b[v][k]) << sh;
            }
    }
};
constexpr pix_words pixw;

// The top 16 pixels of r as the 8 record bytes they become, in memory order.
uint64_t spread16(uint64_t r)
{
    const uint64_t a = pixw.w[r >> 56], b = pixw.w[(r >> 48) & 0xFF];
    return std::endian::native == std::endian::little ? a | b << 32 : a << 32 | b;
}

// Eight bits from bit n of a row.
unsigned bits8(const row_bits r, uint32_t n)
{
    const uint32_t i = n >> 6, sh = n & 63;
    uint64_t v = r[i] << sh;
    if (sh)
        v |= r[i + 1] >> (64 - sh);
    return static_cast<unsigned>(v >> 56);
}
}

int blank_box(unsigned char *dst)
{
    put_be16(dst + rec_left, 0);
    put_be16(dst + rec_top, 0);
    put_be16(dst + rec_right, 0xFFFF);
    put_be16(dst + rec_bottom, 0xFFFF);
    return rec_pix;
}

int bmp2bmf(rdr img, uint8_t width, uint8_t height, int8_t bx, int8_t by, uint8_t hadv,
            uint8_t vadv, unsigned char *dst)
{
    put_bef(dst, rec_c1);
    put_bef(dst + 4, rec_c2);
    put_bef(dst + rec_hadv, hadv);
    put_bef(dst + rec_vadv, vadv);

    // Rows are read a whole word at a time at any bit, so the image needs
    // slack bytes behind it: read in place when the view has them (bytes
    // past the image never reach the record), else from a copy with zero
    // bytes behind it. An image shorter than its metrics say reads as blank
    // past its end.
    constexpr uint32_t slack = 16;   // a word read at any bit of the image ends inside
    const uint32_t need = img_bytes(width, height);
    unsigned char pad[img_bytes(255, 255) + slack];
    const unsigned char *src = img.p;
    if (!rd_has(img, 0, uint64_t(need) + slack)) {
        const size_t have = img.n < need ? img.n : need;
        if (have)
            std::memcpy(pad, img.p, have);
        std::memset(pad + have, 0, need + slack - have);
        src = pad;
    }

    // Pass 1: the rows, and the ink box from the rows that have ink.
    static thread_local row_bits rows[255];
    static thread_local uint64_t rows1[255];   // rows of one word, packed
    row_bits cols = {};
    const uint32_t nw = (width + 63u) / 64;
    int miny = -1, maxy = -1;
    if (nw == 1) {
        // The common case, a row in one word, kept in registers; the first
        // and last rows with ink are kept without a branch a row.
        const uint64_t keep = ~uint64_t(0) << (64 - width);
        uint64_t all = 0;
        auto row = [&](uint32_t y, uint64_t v) {
            rows1[y] = v;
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
            get_row(src, uint32_t(y) * width, width, nw, rows[y]);
            uint64_t any = 0;
            for (uint32_t i = 0; i < nw; i++) {
                cols[i] |= rows[y][i];
                any |= rows[y][i];
            }
            if (any) {
                miny = miny < 0 ? y : miny;
                maxy = y;
            }
        }
    }
    if (miny < 0)
        return blank_box(dst);
    int minx = 0, maxx = 0;
    for (int i = 0; i < row_words; i++)
        if (cols[i]) {
            minx = 64 * i + __builtin_clzll(cols[i]);
            break;
        }
    for (int i = row_words - 1; i >= 0; i--)
        if (cols[i]) {
            maxx = 64 * i + 63 - __builtin_ctzll(cols[i]);
            break;
        }
    put_be16(dst + rec_left, static_cast<uint16_t>(minx + bx));
    put_be16(dst + rec_top, static_cast<uint16_t>(miny - by));
    put_be16(dst + rec_right, static_cast<uint16_t>(maxx + bx));
    put_be16(dst + rec_bottom, static_cast<uint16_t>(maxy - by));

    // Pass 2: the box. No row has ink right of maxx, so a row's last group
    // needs no mask. Wide rows go eight pixels at a time, four bytes out at a
    // time while they stay inside the record; the next row overwrites those
    // beyond a row.
    const int cols_n = maxx - minx + 1, row_bytes = (cols_n + 1) / 2;
    const int end = rec_pix + (maxy - miny + 1) * row_bytes;
    auto put4 = [&](int k, unsigned v) {
        const unsigned char *b = pix.b[v];
        if (k + 4 <= end) {
            std::memcpy(dst + k, b, 4);
            return;
        }
        for (int i = 0; k + i < end; i++)   // the record's last one to three bytes
            dst[k + i] = b[i];
    };
    int k = rec_pix;
    if (nw == 1) {
        // Sixteen pixels to eight bytes at a time. The bytes a row's last word
        // leaves past the row are later rows' to write over; the rows whose
        // words would pass the record's end go out byte by byte, so nothing
        // past the record is touched.
        const int words = (cols_n + 15) / 16;
        int y = miny;
        if (words == 1) {
            // A box of up to 16 columns, the most common: a word a row.
            for (; y <= maxy && k + 8 <= end; y++, k += row_bytes) {
                const uint64_t w = spread16(rows1[y] << minx);
                std::memcpy(dst + k, &w, 8);
            }
        }
        for (; y <= maxy && k + 8 * words <= end; y++, k += row_bytes) {
            uint64_t r = rows1[y] << minx;
            for (int j = 0; j < words; j++, r <<= 16) {
                const uint64_t w = spread16(r);
                std::memcpy(dst + k + 8 * j, &w, 8);
            }
        }
        for (; y <= maxy; y++, k += row_bytes) {
            uint64_t r = rows1[y] << minx;
            for (int q = 0; q < row_bytes; q += 8, r <<= 16) {
                unsigned char b[8];
                const uint64_t w = spread16(r);
                std::memcpy(b, &w, 8);
                std::memcpy(dst + k + q, b, size_t(std::min(8, row_bytes - q)));
            }
        }
        return k;
    }
    for (int y = miny; y <= maxy; y++, k += row_bytes)
        for (int q = 0; q < cols_n; q += 8)
            put4(k + q / 2, bits8(rows[y], minx + q));
    return k;
}
