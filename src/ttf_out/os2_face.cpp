/*
 * Gathers the values an OS/2 table is made from out of a face's head, hhea and hmtx data. hm
 * stands in for either metrics table that cannot be loaded, so it must be filled beforehand when
 * the face lacks them. The character range comes ready from the caller.
 */
#include "ttf_out/os2_face.h"
#include <vector>

namespace {
// head's and hhea's fields that OS/2 repeats.
constexpr int head_ymin = 38, head_ymax = 42, head_mac_style = 44, head_len = 54;
constexpr int hhea_asc = 4, hhea_desc = 6, hhea_gap = 8, hhea_num_hm = 34, hhea_len = 36;

int16_t i16(rdr r, uint64_t off)
{
    uint16_t v = 0;
    rd_u16(r, off, v);
    return static_cast<int16_t>(v);
}
}

os2_src face_os2(const sfnt_face &face, uint32_t head_tag, const hmetrics &hm, cmap_span codes)
{
    const sfnt_font &f = face.font;
    os2_src s;
    s.first = codes.first;
    s.last = codes.last;
    std::vector<unsigned char> head, hhea, hmtx;
    if (load_part(f, head_tag, head_len, head)) {
        const rdr h{head.data(), head.size()};
        s.ymin = i16(h, head_ymin);
        s.ymax = i16(h, head_ymax);
        s.style = static_cast<uint16_t>(i16(h, head_mac_style));
    }
    if (!load_part(f, tag4("hhea"), hhea_len, hhea))
        hhea = hm.hhea;
    const rdr hh{hhea.data(), hhea.size()};
    s.asc = i16(hh, hhea_asc);
    s.desc = i16(hh, hhea_desc);
    s.gap = i16(hh, hhea_gap);
    uint16_t nhm = 0;
    rd_u16(hh, hhea_num_hm, nhm);

    // The advances of every glyph: those past numberOfHMetrics repeat the last.
    if (!load_part(f, tag4("hmtx"), 4 * uint32_t(nhm), hmtx))
        hmtx = hm.hmtx;
    const rdr hx{hmtx.data(), hmtx.size()};
    const uint32_t ng = std::min<uint32_t>(face.glyphs, 0xFFFF);
    uint16_t a = 0;
    for (uint32_t g = 0; g < ng; g++) {
        // From nhm on no read is made and a keeps its value: with nhm 2 and advances 500 and 600,
        // four glyphs get 500, 600, 600, 600. With nhm 0 all get 0.
        if (g < nhm && !rd_u16(hx, 4 * uint64_t(g), a))
            break;   // an hmtx cut short: the advances it holds
        s.adv.push_back(a);
    }
    return s;
}
