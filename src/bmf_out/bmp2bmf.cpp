#include "bmf_out/bmp2bmf.h"
#include <cstring>
#include "platform/byteord.h"

namespace {
// Eight pixels, most significant bit first, as the four record bytes they
// become: 0x70 for an inked left pixel of a pair, 0x07 for the right one.
struct pix_tbl {
    unsigned char b[256][4];
    constexpr pix_tbl() : b{}
    {
        for (int v = 0; v < 256; v++)
            for (int k = 0; k < 4; k++)
                b[v][k] = static_cast<unsigned char>((v >> (7 - 2 * k) & 1 ? 0x70 : 0) |
                                                     (v >> (6 - 2 * k) & 1 ? 0x07 : 0));
    }
};
constexpr pix_tbl pix;

// Eight bits from bit n on; p must hold one byte beyond the bit's byte.
unsigned bits8(const unsigned char *p, uint32_t n)
{
    const unsigned v = unsigned(p[n >> 3]) << 8 | p[(n >> 3) + 1];
    return (v >> (8 - (n & 7))) & 0xFFu;
}

// The first and last inked x of the row of bits [s, s + w), or false for a
// blank row. Scans whole bytes from each end, so a row costs a few steps.
bool row_ink(const unsigned char *p, uint32_t s, uint32_t w, int &lo, int &hi)
{
    const uint32_t e = s + w;   // one past the row's last bit
    auto masked = [&](uint32_t i) {
        unsigned b = p[i];
        if (i == s >> 3)
            b &= 0xFFu >> (s & 7);
        if (i == (e - 1) >> 3)
            b &= (0xFF00u >> (((e - 1) & 7) + 1)) & 0xFFu;
        return b;
    };
    uint32_t i = s >> 3, j = (e - 1) >> 3;
    while (i <= j && !masked(i))
        i++;
    if (i > j)
        return false;
    while (!masked(j))
        j--;
    lo = static_cast<int>(8 * i + __builtin_clz(masked(i)) - 24 - s);
    hi = static_cast<int>(8 * j + 7 - __builtin_ctz(masked(j)) - s);
    return true;
}
}

int bmp2bmf(rdr img, uint8_t width, uint8_t height, int8_t bx, int8_t by, uint8_t hadv,
            uint8_t vadv, unsigned char *dst)
{
    put_bef(dst, rec_c1);
    put_bef(dst + 4, rec_c2);
    put_bef(dst + rec_hadv, hadv);
    put_bef(dst + rec_vadv, vadv);

    // The image in a copy with a zero byte behind it, for reading eight bits
    // at any position. An image shorter than its metrics say reads as blank
    // past its end.
    const uint32_t need = img_bytes(width, height);
    unsigned char pad[img_bytes(255, 255) + 1];
    const size_t have = img.n < need ? img.n : need;
    if (have)
        std::memcpy(pad, img.p, have);
    std::memset(pad + have, 0, need + 1 - have);
    const unsigned char *p = pad;

    int minx = 9999, miny = 9999, maxx = -9999, maxy = -9999;
    for (int y = 0; y < height && width; y++) {
        int lo, hi;
        if (!row_ink(p, uint32_t(y) * width, width, lo, hi))
            continue;
        minx = lo < minx ? lo : minx;
        maxx = hi > maxx ? hi : maxx;
        miny = y < miny ? y : miny;
        maxy = y;
    }
    if (minx > maxx) {
        put_be16(dst + rec_left, 0);
        put_be16(dst + rec_top, 0);
        put_be16(dst + rec_right, 0xFFFF);
        put_be16(dst + rec_bottom, 0xFFFF);
        return rec_pix;
    }
    put_be16(dst + rec_left, static_cast<uint16_t>(minx + bx));
    put_be16(dst + rec_top, static_cast<uint16_t>(miny - by));
    put_be16(dst + rec_right, static_cast<uint16_t>(maxx + bx));
    put_be16(dst + rec_bottom, static_cast<uint16_t>(maxy - by));

    const int cols = maxx - minx + 1, row_bytes = (cols + 1) / 2;
    int k = rec_pix;
    for (int y = miny; y <= maxy; y++) {
        const uint32_t s = uint32_t(y) * width + minx;
        for (int q = 0; q < cols; q += 8) {
            unsigned v = bits8(p, s + q);
            if (cols - q < 8)
                v &= 0xFF00u >> (cols - q);   // nothing right of the box
            const int n = row_bytes - q / 2 < 4 ? row_bytes - q / 2 : 4;
            std::memcpy(dst + k, pix.b[v], n);
            k += n;
        }
    }
    return k;
}
