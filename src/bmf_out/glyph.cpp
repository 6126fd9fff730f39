/*
 * Turns one decoded glyph image, grey or one-bit, into a bmf record, a BDF glyph or both, as the
 * caller passes rec and bdf.
 */
#include "bmf_out/glyph.h"
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/grey2bmf.h"
#include "sfnt_in/ink_rows.h"

static_assert(grey_ink == rec_ink, "decoded levels are the record's");

int make_glyph(const glyph_pix &px, unsigned char *rec, bdf_font *bdf, uint16_t code)
{
    const big_mtx &m = px.m;
    ink_rows r;
    int len = 0;
    if (px.grey) {
        // The record keeps every level; the BDF its dark pixels alone.
        if (rec)
            len = grey2bmf(px.grey, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, rec);
        if (bdf) {
            load_levels(px.grey, m.w, m.h, bdf_dark, r);
            bdf_add(*bdf, code, r, m.bx, m.by, m.hadv);
        }
        // Still 0 without rec, the length add_rec expects when there is no file.
        return len;
    }
    load_bits(px.bits, m.w, m.h, r);
    if (rec)
        len = rows2bmf(r, m.bx, m.by, m.hadv, m.vadv, rec);
    if (bdf)
        bdf_add(*bdf, code, r, m.bx, m.by, m.hadv);
    return len;
}
