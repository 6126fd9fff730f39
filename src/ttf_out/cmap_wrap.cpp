#include "ttf_out/cmap_wrap.h"
#include <algorithm>
#include <vector>
#include "base/quit.h"
#include "cmap/cmap_rec.h"
#include "cmap/cut_missing.h"
#include "cmap/fmt12.h"
#include "cmap/fmt4_make.h"
#include "cmap/mac_map.h"
#include "cmap/mac_uni.h"
#include "cmap/sub_walk.h"
#include "platform/byteord.h"
#include "sfnt_in/face_info.h"

namespace {
void say_cut(uint64_t n, logbuf &log)
{
    if (n)
        lprintf(log, "cmap: %llu codes name glyphs past the last glyph, left out\n",
                static_cast<unsigned long long>(n));
}

// The (3,1) subtable made from the face's Macintosh one.
std::vector<unsigned char> from_mac(rdr cmap, uint32_t ng, uint32_t tag, logbuf &log)
{
    const mac_map m = need_mac_map(cmap, ng, tag);
    std::vector<unsigned char> sub = make_fmt4(m.pairs);
    if (sub.empty())
        quit("converted cmap outgrows format 4");
    lprintf(log, "cmap converted from Macintosh script %d (%s)\n", m.script,
            mac_script_name(m.script));
    say_cut(m.dropped, log);
    return sub;
}

// The lowest and highest code of the subtable written, for OS/2.
cmap_span span_of(const std::vector<unsigned char> &sub, rdr wide)
{
    cmap_span s;
    bool any = false;
    walk_sub(rdr{sub.data(), sub.size()}, 0, [&](uint32_t c, uint16_t g) {
        if (!g || c > 0xFFFF)
            return;
        s.first = static_cast<uint16_t>(any ? std::min<uint32_t>(s.first, c) : c);
        s.last = static_cast<uint16_t>(any ? std::max<uint32_t>(s.last, c) : c);
        any = true;
    });
    constexpr int groups_at = 12, head_len = 16, group_len = 12;
    uint32_t n = 0, end = 0;
    rd_u32(wide, groups_at, n);
    for (uint32_t i = 0; i < n && rd_u32(wide, head_len + group_len * uint64_t(i) + 4, end); i++)
        if (end > 0xFFFF)
            s.last = 0xFFFF;   // what OS/2 says of characters past the BMP
    return s;
}
}

// Reads only the record list and the chosen subtable, so a cmap of any size
// is wrapped in fixed memory; a Macintosh map and a format 12 one are read
// from the whole table.
cmap_span wrap_cmap(const sfnt_font &f, ttf_out &o, TBLHD *e, bool all, logbuf &log)
{
    const uint32_t ng = glyph_count(f);
    const TBLHD *tp = search_tbl(f, tag4("cmap"));
    if (!tp)
        quit("not found table[cmap]");
    const TBLHD t = *tp;
    if (!tbl_in_file(f, t))
        broken_tbl(t.tag);

    unsigned char h[4];
    if (!tbl_read(f, t, 0, sizeof h, h))
        broken_tbl(t.tag);
    // The records that lie in the table, whatever its count says.
    uint16_t count = 0;
    rd_cmap_count(rdr{h, sizeof h}, count);
    const uint64_t rl = cmap_recs_len(count);
    std::vector<unsigned char> recs(rl < t.length ? rl : t.length);
    if (!tbl_read(f, t, 0, recs.size(), recs.data()))
        broken_tbl(t.tag);
    uint32_t S = 0;
    const cmap_pick_res pk = cmap_pick(rdr{recs.data(), recs.size()}, S);
    if (pk == cm_cut)
        broken_tbl(t.tag);

    std::vector<unsigned char> whole;
    auto table = [&]() {
        if (whole.empty()) {
            whole.resize(t.length);
            if (!tbl_read(f, t, 0, whole.size(), whole.data()))
                broken_tbl(t.tag);
        }
        return rdr{whole.data(), whole.size()};
    };
    std::vector<unsigned char> sub;
    if (pk == cm_none) {
        sub = from_mac(table(), ng, t.tag, log);
    } else {
        unsigned char lf[2];
        if (!tbl_read(f, t, uint64_t(S) + 2, sizeof lf, lf))
            broken_tbl(t.tag);
        const uint16_t L = get_be16(lf);
        if (L == 0)
            quit("not support cmap format");
        sub.resize(L);
        if (!tbl_read(f, t, S, L, sub.data()))
            broken_tbl(t.tag);
        uint16_t fmt = 0;
        if (rd_u16(rdr{sub.data(), sub.size()}, 0, fmt) && fmt == 4) {
            sub_cut c = cut_fmt4(rdr{sub.data(), sub.size()}, ng);
            say_cut(c.dropped, log);
            if (c.dropped)
                sub = std::move(c.sub);
        }
    }
    rdr wide{};
    if (all && find_fmt12(table(), wide) == f12_broken)
        lprintf(log, "left out the format 12 cmap subtable: it runs past table[cmap]\n");
    sub_cut wc = cut_fmt12(wide, ng);
    say_cut(wc.dropped, log);
    if (wc.dropped)
        wide = rdr{wc.sub.data(), wc.sub.size()};

    const int n = wide.n ? 2 : 1;
    const uint64_t hdr = cmap_recs_len(static_cast<uint16_t>(n)),
                   len = hdr + sub.size() + wide.n;
    if (len > UINT32_MAX)
        quit("out-file(ttf) too large");
    std::vector<unsigned char> w(pad4(len));
    put_cmap_hdr(w.data(), static_cast<uint16_t>(n));
    // Microsoft Unicode BMP, and the full repertoire beside it.
    put_cmap_rec(w.data(), 0, cmap_rec{3, 1, static_cast<uint32_t>(hdr)});
    if (wide.n)
        put_cmap_rec(w.data(), 1, cmap_rec{3, 10, static_cast<uint32_t>(hdr + sub.size())});
    std::copy(sub.begin(), sub.end(), w.begin() + hdr);
    std::copy(wide.p, wide.p + wide.n, w.begin() + hdr + sub.size());
    ttf_write(o, w.data(), set_tbl(o, e, w.data(), static_cast<unsigned long>(len)));
    return span_of(sub, wide);
}
