// Walking a cmap subtable of format 0, 2, 4 or 6, code by code.
#pragma once
#include <cstdint>
#include "sfnt_in/rdr.h"

enum walk_res {
    wk_ok,
    wk_broken,   // the subtable's fixed part does not lie in the view
    wk_format,   // a format other than 0, 2, 4 and 6
};

namespace sub_walk_detail {

template <class F> walk_res walk_fmt0(rdr t, uint64_t sub_off, F &visit)
{
    constexpr int glyphs = 6;
    if (!rd_has(t, sub_off, glyphs + 256))
        return wk_broken;
    for (uint32_t c = 0; c < 256; c++) {
        uint8_t g = 0;
        rd_u8(t, sub_off + glyphs + c, g);
        visit(c, g);
    }
    return wk_ok;
}

template <class F> walk_res walk_fmt6(rdr t, uint64_t sub_off, F &visit)
{
    constexpr int first_at = 6, count_at = 8, glyphs = 10;
    uint16_t first, count;
    if (!rd_u16(t, sub_off + first_at, first) || !rd_u16(t, sub_off + count_at, count) ||
        !rd_has(t, sub_off, glyphs + 2 * uint64_t(count)))
        return wk_broken;
    for (uint32_t i = 0; i < count && first + i <= 0xFFFF; i++) {
        uint16_t g = 0;
        rd_u16(t, sub_off + glyphs + 2 * i, g);
        visit(first + i, g);
    }
    return wk_ok;
}

// High-byte mapping through 8-byte subheaders: a high byte whose key is 0
// is a one-byte character looked up in subheader 0; any other key names the
// subheader of the two-byte characters it leads.
template <class F> walk_res walk_fmt2(rdr t, uint64_t sub_off, F &visit)
{
    constexpr int keys = 6, heads = keys + 512;
    if (!rd_has(t, sub_off, heads))
        return wk_broken;
    for (uint32_t hi = 0; hi < 256; hi++) {
        uint16_t key = 0;
        rd_u16(t, sub_off + keys + 2 * hi, key);
        const uint64_t h = sub_off + heads + (key & ~7u);
        uint16_t first, count, delta, ro;
        if (!rd_u16(t, h, first) || !rd_u16(t, h + 2, count) || !rd_u16(t, h + 4, delta) ||
            !rd_u16(t, h + 6, ro))
            continue;   // a subheader past the view: no characters
        const uint32_t lo_end = first + uint32_t(count) < 256 ? first + uint32_t(count) : 256;
        // The glyph index array entry of firstCode, counted from ro's own place.
        const uint64_t arr = h + 6 + ro;
        // A one-byte character is the one low byte equal to its own.
        const uint32_t from = key == 0 ? hi : first, to = key == 0 ? hi + 1 : lo_end;
        for (uint32_t lo = from; lo < to; lo++) {
            if (lo < first || lo >= lo_end)
                break;
            uint16_t v = 0;
            rd_u16(t, arr + 2 * uint64_t(lo - first), v);
            const uint16_t g = v ? static_cast<uint16_t>(v + delta) : 0;
            visit(key == 0 ? hi : hi << 8 | lo, g);
        }
    }
    return wk_ok;
}
} // namespace sub_walk_detail

// The format 4 walk alone (the (0,3) subtable is read so whatever its
// format field says).
template <class F> walk_res walk_fmt4(rdr t, uint64_t sub_off, F &&visit)
{
    // Format 4 fields, from the subtable's start.
    constexpr int f4_len = 2, f4_segx2 = 6, f4_end = 14;
    uint16_t sub_len, x2;
    if (!rd_u16(t, sub_off + f4_len, sub_len))
        return wk_broken;
    // The four segment arrays, decided once: each read below lies inside.
    if (!rd_has(t, sub_off, sub_len) || !rd_u16(t, sub_off + f4_segx2, x2) ||
        !rd_has(t, sub_off, f4_end + 2 + 4 * uint64_t(x2)))
        return wk_broken;

    const uint64_t ends = sub_off + f4_end, starts = ends + x2 + 2, deltas = starts + x2,
                   ranges = deltas + x2;
    for (uint32_t i = 0; i < x2 / 2u; i++) {
        uint16_t end = 0, start = 0, delta = 0, ro = 0;
        rd_u16(t, ends + 2 * i, end);
        rd_u16(t, starts + 2 * i, start);
        rd_u16(t, deltas + 2 * i, delta);
        const uint64_t P = ranges + 2 * i;
        rd_u16(t, P, ro);
        if (start == 0xFFFF)
            break;
        for (uint32_t c = start; c <= end; c++) {
            uint16_t g;
            if (ro == 0) {
                g = static_cast<uint16_t>(c + delta);
            } else {
                uint16_t v = 0;   // a glyphIdArray position past the view: glyph 0
                rd_u16(t, P + 2 * (ro / 2) + 2 * uint64_t(c - start), v);
                g = v ? static_cast<uint16_t>(v + delta) : 0;
            }
            visit(c, g);
        }
        if (end == 0xFFFF)
            break;   // no final segment: every code has been reached
    }
    return wk_ok;
}

// Calls visit(code, glyph) for each code the subtable at offset sub_off of view t
// covers, glyph 0 included, in the subtable's own order. Format 2 codes are
// the byte itself for a one-byte character and high << 8 | low for a
// two-byte one. Glyph reads past the view give glyph 0. Format 4 reads its
// glyph arrays wherever the view reaches, as a whole cmap table holds them.
// A template, so that the visit is inlined in walks of up to 2^31 codes.
template <class F> walk_res walk_sub(rdr t, uint64_t sub_off, F &&visit)
{
    uint16_t fmt;
    if (!rd_u16(t, sub_off, fmt))
        return wk_broken;
    switch (fmt) {
    case 0: return sub_walk_detail::walk_fmt0(t, sub_off, visit);
    case 2: return sub_walk_detail::walk_fmt2(t, sub_off, visit);
    case 4: return walk_fmt4(t, sub_off, visit);
    case 6: return sub_walk_detail::walk_fmt6(t, sub_off, visit);
    default: return wk_format;
    }
}
