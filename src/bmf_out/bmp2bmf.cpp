#include "bmf_out/bmp2bmf.h"
#include "platform/byteord.h"

int bmp2bmf(rdr img, uint8_t width, uint8_t height, int8_t bx, int8_t by, uint8_t hadv,
            uint8_t vadv, unsigned char *dst)
{
    auto ink = [&](int x, int y) {
        uint32_t n = uint32_t(y) * width + uint32_t(x);
        uint8_t b;
        return rd_u8(img, n / 8, b) && (b & (0x80 >> (n % 8)));
    };
    put_bef(dst, rec_c1);
    put_bef(dst + 4, rec_c2);
    put_bef(dst + rec_hadv, hadv);
    put_bef(dst + rec_vadv, vadv);

    int minx = 9999, miny = 9999, maxx = -9999, maxy = -9999;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (ink(x, y)) {
                minx = x < minx ? x : minx;
                maxx = x > maxx ? x : maxx;
                miny = y < miny ? y : miny;
                maxy = y > maxy ? y : maxy;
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

    int k = rec_pix;
    for (int y = miny; y <= maxy; y++)
        for (int x = minx; x <= maxx; x += 2) {
            unsigned char b = ink(x, y) ? 0x70 : 0;
            if (x < maxx && ink(x + 1, y))
                b |= 0x07;
            dst[k++] = b;
        }
    return k;
}
