#include "cmap/cut_missing.h"
#include <algorithm>
#include "base/quit.h"
#include "cmap/cmap_rec.h"
#include "platform/byteord.h"

namespace {
// Format 4 fields, from the subtable's start.
constexpr int f4_len = 2, f4_lang = 4, f4_segx2 = 6, f4_end = 14, f4_head = 16;
// Format 12 fields, and a group's.
constexpr int f12_len = 4, f12_lang = 8, f12_groups = 12, f12_head = 16, group_len = 12;

struct seg {
    uint16_t start, end, delta;
    bool by_array;
    std::vector<uint16_t> arr;   // glyphIdArray entries, start to end
};

void put_fmt4(const std::vector<seg> &s, uint16_t lang, std::vector<unsigned char> &b)
{
    const size_t n = s.size();
    size_t arr = 0;
    for (const seg &g : s)
        arr += g.arr.size();
    const size_t len = f4_head + 8 * n + 2 * arr;
    if (len > 0xFFFF)
        quit(fmt4_full_err);
    b.assign(len, 0);
    int sel = 0;
    while ((2u << sel) <= n)
        sel++;
    const size_t range = 2 * (size_t(1) << sel);
    put_be16(&b[0], 4);
    put_be16(&b[f4_len], static_cast<uint16_t>(len));
    put_be16(&b[f4_lang], lang);
    put_be16(&b[f4_segx2], static_cast<uint16_t>(2 * n));
    put_be16(&b[8], static_cast<uint16_t>(range));
    put_be16(&b[10], static_cast<uint16_t>(sel));
    put_be16(&b[12], static_cast<uint16_t>(2 * n - range));
    const size_t ends = f4_end, starts = ends + 2 * n + 2, deltas = starts + 2 * n,
                 ranges = deltas + 2 * n, glyphs = ranges + 2 * n;
    size_t at = glyphs;
    for (size_t i = 0; i < n; i++) {
        put_be16(&b[ends + 2 * i], s[i].end);
        put_be16(&b[starts + 2 * i], s[i].start);
        put_be16(&b[deltas + 2 * i], s[i].delta);
        if (!s[i].by_array)
            continue;
        put_be16(&b[ranges + 2 * i], static_cast<uint16_t>(at - (ranges + 2 * i)));
        for (uint16_t v : s[i].arr) {
            put_be16(&b[at], v);
            at += 2;
        }
    }
}
}

sub_cut cut_fmt4(rdr t, uint32_t ng)
{
    ng = std::max<uint32_t>(ng, 1);   // glyph 0 is always there
    sub_cut r;
    uint16_t lang = 0, x2 = 0;
    if (!rd_u16(t, f4_lang, lang) || !rd_u16(t, f4_segx2, x2) ||
        !rd_has(t, 0, f4_head + 4 * uint64_t(x2)))
        return r;
    const uint64_t ends = f4_end, starts = ends + x2 + 2, deltas = starts + x2,
                   ranges = deltas + x2;
    // Calls visit(segment number, segment, code, glyphIdArray entry, whether
    // its glyph is missing) for each code the segments cover, in their
    // order, the closing segment included.
    auto each = [&](auto &&visit) {
        for (uint32_t i = 0; i < x2 / 2u; i++) {
            seg sg{0, 0, 0, false, {}};
            uint16_t ro = 0;
            rd_u16(t, ends + 2 * i, sg.end);
            rd_u16(t, starts + 2 * i, sg.start);
            rd_u16(t, deltas + 2 * i, sg.delta);
            rd_u16(t, ranges + 2 * i, ro);
            sg.by_array = ro != 0;
            const uint64_t P = ranges + 2 * i + 2 * (ro / 2);
            for (uint32_t c = sg.start; c <= sg.end; c++) {
                uint16_t v = 0;
                if (ro)
                    rd_u16(t, P + 2 * uint64_t(c - sg.start), v);
                const uint16_t g = !ro ? uint16_t(c + sg.delta) : v ? uint16_t(v + sg.delta) : 0;
                visit(i, sg, c, v, g >= ng);
            }
            // The closing segment is read too: OTS checks the glyph it names.
            if (sg.start == 0xFFFF || sg.end == 0xFFFF)
                break;
        }
    };
    each([&](uint32_t, const seg &, uint32_t, uint16_t, bool bad) { r.dropped += bad; });
    if (r.dropped == 0)
        return r;

    // A segment by delta keeps its runs of sound codes; one by glyph array
    // runs from its first sound code to its last, the others zeroed.
    std::vector<seg> out;
    uint32_t from = UINT32_MAX;   // the input segment out.back() came from
    size_t words = 0;             // 16-bit words of the segments and arrays so far
    bool open = false;
    each([&](uint32_t i, const seg &sg, uint32_t c, uint16_t v, bool bad) {
        if (i != from)
            open = false;
        from = i;
        if (bad) {
            open = open && sg.by_array;
            return;
        }
        if (!open) {
            out.push_back(seg{static_cast<uint16_t>(c), 0, sg.delta, sg.by_array, {}});
            words += 4;
            open = true;
        }
        seg &o = out.back();
        o.end = static_cast<uint16_t>(c);
        if (o.by_array) {
            // Zeros for the missing glyphs since its last sound code.
            const size_t was = o.arr.size();
            o.arr.resize(size_t(c - o.start), 0);
            o.arr.push_back(v);
            words += o.arr.size() - was;
        }
        if (f4_head + 2 * words > 0xFFFF)
            quit(fmt4_full_err);
    });
    if (out.empty() || out.back().end != 0xFFFF)
        out.push_back(seg{0xFFFF, 0xFFFF, 1, false, {}});   // U+FFFF to glyph 0
    put_fmt4(out, lang, r.sub);
    return r;
}

sub_cut cut_fmt12(rdr t, uint32_t ng)
{
    ng = std::max<uint32_t>(ng, 1);
    sub_cut r;
    uint32_t lang = 0, n = 0;
    if (!rd_u32(t, f12_lang, lang) || !rd_u32(t, f12_groups, n) ||
        !rd_has(t, f12_head, group_len * uint64_t(n)))
        return r;
    std::vector<unsigned char> groups;
    for (uint32_t i = 0; i < n; i++) {
        const uint64_t at = f12_head + group_len * uint64_t(i);
        uint32_t first = 0, last = 0, g = 0;
        rd_u32(t, at, first);
        rd_u32(t, at + 4, last);
        rd_u32(t, at + 8, g);
        if (first <= last) {
            // The codes whose glyph, g + (c - first), lies past the face.
            const uint64_t keep = g >= ng ? 0 : std::min<uint64_t>(ng - g, uint64_t(last) - first + 1);
            r.dropped += uint64_t(last) - first + 1 - keep;
            if (keep == 0)
                continue;
            last = static_cast<uint32_t>(first + keep - 1);
        }
        unsigned char e[group_len];
        put_be32(e, first);
        put_be32(e + 4, last);
        put_be32(e + 8, g);
        groups.insert(groups.end(), e, e + group_len);
    }
    if (r.dropped == 0)
        return r;
    r.sub.assign(f12_head, 0);
    put_be16(&r.sub[0], 12);
    put_be32(&r.sub[f12_len], static_cast<uint32_t>(f12_head + groups.size()));
    put_be32(&r.sub[f12_lang], lang);
    put_be32(&r.sub[f12_groups], static_cast<uint32_t>(groups.size() / group_len));
    r.sub.insert(r.sub.end(), groups.begin(), groups.end());
    return r;
}
