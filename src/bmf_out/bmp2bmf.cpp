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
    ink_rows r;
    load_bits(img, width, height, r);
    return rows2bmf(r, bx, by, hadv, vadv, dst);
}

int rows2bmf(const ink_rows &r, int8_t bx, int8_t by, uint8_t hadv, uint8_t vadv,
             unsigned char *dst)
{
    put_bef(dst, rec_c1);
    put_bef(dst + 4, rec_c2);
    put_bef(dst + rec_hadv, hadv);
    put_bef(dst + rec_vadv, vadv);
    if (r.miny < 0)
        return blank_box(dst);
    const int minx = r.minx, maxx = r.maxx, miny = r.miny, maxy = r.maxy;
    put_be16(dst + rec_left, static_cast<uint16_t>(minx + bx));
    put_be16(dst + rec_top, static_cast<uint16_t>(miny - by));
    put_be16(dst + rec_right, static_cast<uint16_t>(maxx + bx));
    put_be16(dst + rec_bottom, static_cast<uint16_t>(maxy - by));

    // The box. No row has ink right of maxx, so a row's last group needs
    // no mask. Wide rows go eight pixels at a time, four bytes out at a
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
    if (r.nw == 1) {
        // Sixteen pixels to eight bytes at a time. The bytes a row's last word
        // leaves past the row are later rows' to write over; the rows whose
        // words would pass the record's end go out byte by byte, so nothing
        // past the record is touched.
        const int words = (cols_n + 15) / 16;
        int y = miny;
        if (words == 1) {
            // A box of up to 16 columns, the most common: a word a row.
            for (; y <= maxy && k + 8 <= end; y++, k += row_bytes) {
                const uint64_t w = spread16(r.one[y] << minx);
                std::memcpy(dst + k, &w, 8);
            }
        }
        for (; y <= maxy && k + 8 * words <= end; y++, k += row_bytes) {
            uint64_t v = r.one[y] << minx;
            for (int j = 0; j < words; j++, v <<= 16) {
                const uint64_t w = spread16(v);
                std::memcpy(dst + k + 8 * j, &w, 8);
            }
        }
        for (; y <= maxy; y++, k += row_bytes) {
            uint64_t v = r.one[y] << minx;
            for (int q = 0; q < row_bytes; q += 8, v <<= 16) {
                unsigned char b[8];
                const uint64_t w = spread16(v);
                std::memcpy(b, &w, 8);
                std::memcpy(dst + k + q, b, size_t(std::min(8, row_bytes - q)));
            }
        }
        return k;
    }
    for (int y = miny; y <= maxy; y++, k += row_bytes)
        for (int q = 0; q < cols_n; q += 8)
            put4(k + q / 2, row8(r, y, uint32_t(minx + q)));
    return k;
}
