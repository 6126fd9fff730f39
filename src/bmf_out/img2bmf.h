// The glyph record of a decoded bitmap glyph.
#pragma once
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/pix2bmf.h"
#include "sfnt_in/sbit_img.h"

static_assert(grey_ink == rec_ink, "decoded levels are the record's");

// The glyph record of p into dst (bmf_rec_max bytes of room), with bmp2bmf
// or pix2bmf; returns its length. Inline: it is a step of every glyph.
inline int img2bmf(const glyph_pix &p, unsigned char *dst)
{
    const big_mtx &m = p.m;
    if (p.grey)
        return pix2bmf(p.grey, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, dst);
    return bmp2bmf(p.bits, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, dst);
}
