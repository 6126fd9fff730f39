/*
 * Fills in an hhea and an hmtx table from the pixel measurements of one bitmap strike. Units per
 * em and the glyph count are read first and are required. The strikes are then scanned for the
 * largest, its glyph images are decoded for their advances, and the scaled results go into both
 * tables. Without a usable strike the tables are still made, with zero metrics.
 */
#include "ttf_out/hmetrics.h"
#include "sfnt_in/tbl.h"
#include <algorithm>
#include <vector>
#include "base/quit.h"
#include "platform/byteord.h"
#include "sfnt_in/sbit_img.h"

namespace {
constexpr int head_upem = 18, maxp_num_glyphs = 4;
constexpr int hhea_len = 36;
// Glyph positions of all ranges together that are looked at: far above a
// real strike, and it stops a table of overlapping ranges.
constexpr uint64_t range_visit_cap = 1 << 22;

// The 16-bit field at off of table tag.
uint16_t field16(const sfnt_font &f, uint32_t tag, uint64_t off)
{
    const TBLHD *t = search_tbl(f, tag);
    if (!t)
        quit_missing(tag);
    unsigned char b[2];
    if (!tbl_read(f, *t, off, 2, b))
        broken_tbl(tag);
    return get_be16(b);
}

// Rounds to nearest with halves away from zero, so negative values mirror positive ones: 5 pixels
// at 12 ppem and 1000 units give 5006 / 12 = 417, and -5 gives -417. ppem must not be 0.
int scale(int v, int upem, int ppem)
{
    const long n = long(v) * upem;
    return int(n >= 0 ? (n + ppem / 2) / ppem : -((-n + ppem / 2) / ppem));
}
}

void make_hmetrics(const sfnt_face &face, hmetrics &hm)
{
    const sfnt_font &f = face.font;
    const uint16_t upem = field16(f, tag4("bhed"), head_upem);
    const uint16_t ng = field16(f, tag4("maxp"), maxp_num_glyphs);
    if (upem == 0)
        broken_tbl(tag4("bhed"));

    // The largest strike, the first of that size.
    int asc = 0, desc = 0;
    std::vector<int> adv(ng, 0);
    if (search_tbl(f, face.loc) && search_tbl(f, face.dat)) {
        const tbl_data lv = load_whole(f, face.loc), dv = load_whole(f, face.dat);
        const rdr bloc = lv.r, bdat = dv.r;
        uint32_t ns = 0;
        rd_u32(bloc, bloc_head::num_sizes, ns);
        int best = -1, ppem = 0;
        bst_info bb;
        for (uint32_t i = 0; i < ns; i++) {
            bst_info b;
            if (!rd_bst(bloc, i, b))
                break;
            // Strictly greater keeps the first of equal strikes and passes over a ppem of 0, so
            // scale has a nonzero divisor.
            if (b.ppem_y > ppem) {
                best = int(i);
                ppem = b.ppem_y;
                bb = b;
            }
        }
        strike_bits sb;
        if (best >= 0 && read_strike(bloc, bdat, uint32_t(best), sb)) {
            asc = scale(sb.asc, upem, ppem);
            desc = scale(bb.hori_desc, upem, ppem);
            std::vector<uint8_t> done(ng, 0);
            img_scratch sc;
            uint64_t visits = 0;
            // The decodes are charged as a strike's walk is: composites of
            // large images would otherwise take hours from a small font.
            uint64_t left = img_read_factor * bdat.n + img_read_slack;
            for (const idx_sub &s : sb.subs) {
                if (s.err != sbit_ok)
                    continue;
                for (uint32_t g = s.first;
                     g <= s.last && g < ng && visits < range_visit_cap && left > 0; g++, visits++) {
                    glyph_pix px;
                    // A glyph listed by several ranges takes its advance from the first image that
                    // decodes; a failed one leaves it open to a later range.
                    if (done[g] || get_img(sb, s, uint16_t(g), sc, px, left) != sbit_ok)
                        continue;
                    // left is unsigned: the min stops it at 0, which ends the decoding, instead of
                    // letting it wrap to a huge allowance.
                    left -= std::min(left, px.read);
                    done[g] = 1;
                    adv[g] = scale(px.m.hadv, upem, ppem);
                }
            }
        }
    }

    int amax = 0;
    for (int a : adv)
        amax = a > amax ? a : amax;
    std::vector<unsigned char> &t = hm.hhea;
    t.assign(hhea_len, 0);
    put_be32(&t[0], 0x00010000);
    put_be16(&t[4], static_cast<uint16_t>(asc));
    put_be16(&t[6], static_cast<uint16_t>(desc));
    put_be16(&t[10], static_cast<uint16_t>(amax));   // advanceWidthMax
    put_be16(&t[16], static_cast<uint16_t>(amax));   // xMaxExtent
    put_be16(&t[18], 1);                             // caretSlopeRise: upright
    put_be16(&t[34], ng);                            // numberOfHMetrics
    hm.hmtx.assign(4 * size_t(ng), 0);
    // An entry is an advance and a left side bearing, which stays 0; numberOfHMetrics is ng, so
    // every glyph has its own.
    for (size_t g = 0; g < ng; g++)
        put_be16(&hm.hmtx[4 * g], static_cast<uint16_t>(adv[g]));
}
