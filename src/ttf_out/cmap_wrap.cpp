/*
 * Builds the output cmap table from the face's chosen mapping and returns the range of codes for
 * OS/2. The BMP subtable is either made from a Macintosh one or copied from the input, and a
 * format 12 subtable may go beside it. Codes for glyphs past the face's count are cut before the
 * lengths and offsets are computed, so the header, the bytes and the returned range agree.
 */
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

namespace {
void say_cut(uint64_t n, logbuf &log)
{
    if (n)
        lprintf(log, "cmap: %llu codes name glyphs past the last glyph, left out\n",
                static_cast<unsigned long long>(n));
}

// The (3,1) subtable made from the face's Macintosh one.
std::vector<unsigned char> from_mac(const mac_map &m, logbuf &log)
{
    std::vector<unsigned char> sub = make_fmt4(m.pairs);
    if (sub.empty())
        quit(fmt4_full_err);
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
        // Codes mapped to glyph 0 have no glyph and must not widen the range.
        if (!g || c > 0xFFFF)
            return;
        // The first mapped code seeds both ends; otherwise the initial value of first would take
        // part in the minimum.
        s.first = static_cast<uint16_t>(any ? std::min<uint32_t>(s.first, c) : c);
        s.last = static_cast<uint16_t>(any ? std::max<uint32_t>(s.last, c) : c);
        any = true;
    });
    constexpr int groups_at = 12, head_len = 16, group_len = 12;
    uint32_t n = 0, end = 0;
    rd_u32(wide, groups_at, n);
    // Reads the end code, 4 bytes into each 12-byte group: for group 2, at 16 + 24 + 4 = 44. A
    // failed read ends the loop, so a large count cannot run past the subtable, and an empty wide
    // leaves n at 0.
    for (uint32_t i = 0; i < n && rd_u32(wide, head_len + group_len * uint64_t(i) + 4, end); i++)
        if (end > 0xFFFF)
            s.last = 0xFFFF;   // what OS/2 says of characters past the BMP
    return s;
}
}

cmap_span wrap_cmap(const sfnt_face &f, const cmap_choice &c, ttf_out &o, TBLHD *e, bool all,
                    logbuf &log)
{
    need_map(c);
    const uint32_t tag = tag4("cmap");
    std::vector<unsigned char> sub;
    if (c.mac) {
        sub = from_mac(c.mm, log);
    } else {
        uint16_t sub_len;
        rdr in;
        if (!rd_u16(c.t.r, uint64_t(c.sub_off) + 2, sub_len))
            broken_tbl(tag);
        if (sub_len == 0)
            quit(cmap_fmt_err);
        if (!rd_sub(c.t.r, c.sub_off, sub_len, in))
            broken_tbl(tag);
        sub.assign(in.p, in.p + in.n);
        uint16_t fmt = 0;
        if (rd_u16(in, 0, fmt) && fmt == 4) {
            sub_cut cut = cut_fmt4(in, f.glyphs);
            say_cut(cut.dropped, log);
            // Replaced only when something was dropped; otherwise the input's subtable is kept
            // byte for byte.
            if (cut.dropped)
                sub = std::move(cut.sub);
        }
    }
    rdr wide{};
    if (all && c.f12 == f12_broken)
        lprintf(log, "left out the format 12 cmap subtable: it runs past table[cmap]\n");
    if (all && c.f12 == f12_found)
        wide = c.wide;
    // Has to live until the table is assembled and span_of returns, since wide may point into
    // wc.sub. When format 12 is not wanted or not found, wide is still empty here.
    sub_cut wc = cut_fmt12(wide, f.glyphs);
    say_cut(wc.dropped, log);
    if (wc.dropped)
        wide = rdr{wc.sub.data(), wc.sub.size()};

    const int n = wide.n ? 2 : 1;
    const uint64_t hdr = cmap_recs_len(static_cast<uint16_t>(n)),
                   len = hdr + sub.size() + wide.n;
    // Summed in 64 bits and checked before the casts below, as the record offsets and the table
    // length are 32-bit.
    if (len > UINT32_MAX)
        quit(ttf_large_err);
    std::vector<unsigned char> w(pad4(len));
    put_cmap_hdr(w.data(), static_cast<uint16_t>(n));
    // Microsoft Unicode BMP, and the full repertoire beside it.
    put_cmap_rec(w.data(), 0, cmap_rec{3, 1, static_cast<uint32_t>(hdr)});
    if (wide.n)
        put_cmap_rec(w.data(), 1, cmap_rec{3, 10, static_cast<uint32_t>(hdr + sub.size())});
    // Both subtables follow the records without a gap: with two records hdr is 20, so a 30-byte
    // sub puts wide at 50. Padding behind them stays zero from the vector's initialisation.
    std::copy(sub.begin(), sub.end(), w.begin() + hdr);
    std::copy(wide.p, wide.p + wide.n, w.begin() + hdr + sub.size());
    // set_tbl is an argument, so it runs before the write; it gets the length without the padding.
    ttf_write(o, w.data(), set_tbl(o, e, w.data(), static_cast<unsigned long>(len)));
    return span_of(sub, wide);
}
