/*
 * Packs ascending pairs into a format 4 subtable in two passes: the first groups them into
 * segments, which settles the size, and the second writes each segment at offsets that follow from
 * it. A segment maps by a delta alone or through its own stretch of the glyph array, where codes
 * without a pair stay 0.
 */
#include "cmap/fmt4_make.h"
#include "platform/byteord.h"

namespace {
struct seg {
    uint16_t start, end;
    size_t first, last;   // the pairs it covers
    bool by_delta;        // every code present, glyph - code the same throughout
};

// A gap of this many codes or fewer is cheaper as zero entries of a glyph
// array than as a segment of its own (8 bytes).
constexpr uint32_t fill_max = 4;
}

std::vector<unsigned char> make_fmt4(const std::vector<uni_pair> &p)
{
    std::vector<seg> segs;
    for (size_t i = 0; i < p.size(); i++) {
        // The pairs ascend, so the difference cannot wrap. After end 10, code 15 still joins and
        // leaves four codes to fill; code 16 opens a new segment.
        if (!segs.empty() && uint32_t(p[i].uni) - segs.back().end <= fill_max + 1) {
            seg &s = segs.back();
            const uni_pair &prev = p[i - 1];
            s.by_delta = s.by_delta && p[i].uni == prev.uni + 1 &&
                         uint16_t(p[i].glyph - p[i].uni) == uint16_t(prev.glyph - prev.uni);
            s.end = p[i].uni;
            s.last = i;
        } else {
            segs.push_back(seg{p[i].uni, p[i].uni, i, i, true});
        }
    }
    const size_t n = segs.size() + 1;   // and the final 0xFFFF segment
    size_t arr = 0;
    for (const seg &s : segs)
        if (!s.by_delta)
            arr += size_t(s.end - s.start) + 1;
    const size_t len = 16 + 8 * n + 2 * arr;
    if (len > 0xFFFF)
        return {};

    std::vector<unsigned char> b(len, 0);
    int sel = 0;
    // Ends at the largest power of two not above n: n = 5 gives sel 2, range 8 and a shift of 10 -
    // 8 = 2.
    while ((2u << sel) <= n)
        sel++;
    const size_t range = 2 * (size_t(1) << sel);
    put_be16(&b[0], 4);
    put_be16(&b[2], static_cast<uint16_t>(len));
    put_be16(&b[6], static_cast<uint16_t>(2 * n));
    put_be16(&b[8], static_cast<uint16_t>(range));
    put_be16(&b[10], static_cast<uint16_t>(sel));
    put_be16(&b[12], static_cast<uint16_t>(2 * n - range));
    const size_t ends = 14, starts = ends + 2 * n + 2, deltas = starts + 2 * n,
                 ranges = deltas + 2 * n, glyphs = ranges + 2 * n;
    size_t at = 0;   // next glyph array entry
    for (size_t i = 0; i < segs.size(); i++) {
        const seg &s = segs[i];
        put_be16(&b[ends + 2 * i], s.end);
        put_be16(&b[starts + 2 * i], s.start);
        if (s.by_delta) {
            put_be16(&b[deltas + 2 * i], static_cast<uint16_t>(p[s.first].glyph - s.start));
            continue;
        }
        // The format counts this offset from the field's own place, hence the subtraction. The
        // delta stays 0, so the array's glyphs are used as they stand.
        put_be16(&b[ranges + 2 * i], static_cast<uint16_t>(glyphs + 2 * at - (ranges + 2 * i)));
        for (size_t k = s.first; k <= s.last; k++)
            put_be16(&b[glyphs + 2 * (at + p[k].uni - s.start)], p[k].glyph);
        at += size_t(s.end - s.start) + 1;
    }
    put_be16(&b[ends + 2 * (n - 1)], 0xFFFF);
    put_be16(&b[starts + 2 * (n - 1)], 0xFFFF);
    put_be16(&b[deltas + 2 * (n - 1)], 1);
    return b;
}
