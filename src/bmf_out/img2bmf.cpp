/*
 * Sends a decoded glyph with a grey grid to pix2bmf and one with bits alone to bmp2bmf.
 */
#include "bmf_out/img2bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/pix2bmf.h"

static_assert(grey_ink == rec_ink, "decoded levels are the record's");

int img2bmf(const glyph_pix &p, unsigned char *dst)
{
    const big_mtx &m = p.m;
    if (p.grey)
        return pix2bmf(p.grey, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, dst);
    return bmp2bmf(p.bits, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, dst);
}
