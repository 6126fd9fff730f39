/*
 * Finds the ink box of a grey grid in one pass over its rows, then packs that box two pixels to a
 * byte after the record's metrics, or leaves a grid without ink to blank_box.
 */
#include "bmf_out/grey2bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "platform/byteord.h"

int grey2bmf(const uint8_t *lv, uint8_t width, uint8_t height, int8_t bx, int8_t by,
             uint8_t hadv, uint8_t vadv, unsigned char *dst)
{
    put_bef(dst, rec_c1);
    put_bef(dst + 4, rec_c2);
    put_bef(dst + rec_hadv, hadv);
    put_bef(dst + rec_vadv, vadv);

    const int w = width, h = height;
    int minx = w, maxx = -1, miny = -1, maxy = -1;
    for (int y = 0; y < h; y++) {
        const uint8_t *row = lv + y * w;
        int x0 = 0, x1 = w - 1;
        while (x0 < w && !row[x0])
            x0++;
        if (x0 == w)
            continue;
        // Needs no bound, as x0 has stopped on a nonzero level in this row.
        while (!row[x1])
            x1--;
        miny = miny < 0 ? y : miny;
        maxy = y;
        minx = x0 < minx ? x0 : minx;
        maxx = x1 > maxx ? x1 : maxx;
    }
    if (miny < 0)
        return blank_box(dst);
    put_be16(dst + rec_left, static_cast<uint16_t>(minx + bx));
    // With by 10, ink from row 2 gives top -8.
    put_be16(dst + rec_top, static_cast<uint16_t>(miny - by));
    put_be16(dst + rec_right, static_cast<uint16_t>(maxx + bx));
    put_be16(dst + rec_bottom, static_cast<uint16_t>(maxy - by));

    auto level = [](uint8_t v) { return v > rec_ink ? rec_ink : v; };
    int k = rec_pix;
    for (int y = miny; y <= maxy; y++) {
        const uint8_t *row = lv + y * w;
        // Each row starts a new byte: columns 2 to 4 take two bytes, the second with column 4 high
        // and 0 low.
        for (int x = minx; x <= maxx; x += 2)
            dst[k++] = static_cast<unsigned char>(level(row[x]) << 4 |
                                                  (x < maxx ? level(row[x + 1]) : 0));
    }
    return k;
}
