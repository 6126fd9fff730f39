#include "cmap/cmap_make.h"
#include "cmap/cmap_rec.h"
#include "platform/byteord.h"

namespace
{
struct seg {
    uint16_t first, last;
    uint16_t delta;
};
} // namespace

std::vector<unsigned char> make_cmap4(uint16_t enc, const std::vector<code_gid> &m)
{
    // One segment per run of codes whose glyphs follow each other: idDelta
    // maps it whole, so no glyph id array is needed.
    std::vector<seg> segs;
    for (const code_gid &p : m) {
        if (p.code == 0xFFFF)
            continue;
        const uint16_t d = static_cast<uint16_t>(p.gid - p.code);
        if (!segs.empty() && segs.back().last + 1 == p.code && segs.back().delta == d)
            segs.back().last = p.code;
        else
            segs.push_back({p.code, p.code, d});
    }
    segs.push_back({0xFFFF, 0xFFFF, 1});
    const size_t n = segs.size();
    const size_t sub_len = 16 + 8 * n;
    const uint32_t hdr = static_cast<uint32_t>(cmap_recs_len(1));
    std::vector<unsigned char> t(hdr + sub_len, 0);
    put_cmap_hdr(t.data(), 1);
    put_cmap_rec(t.data(), 0, cmap_rec{3, enc, hdr});
    unsigned char *s = &t[hdr];
    // searchRange: twice the largest power of two at most n; entrySelector its log.
    uint32_t p = 1;
    uint16_t es = 0;
    while (2 * p <= n) {
        p *= 2;
        es++;
    }
    const uint16_t sr = static_cast<uint16_t>(2 * p);
    put_be16(s, 4);
    put_be16(s + 2, static_cast<uint16_t>(sub_len));
    put_be16(s + 6, static_cast<uint16_t>(2 * n));
    put_be16(s + 8, sr);
    put_be16(s + 10, es);
    put_be16(s + 12, static_cast<uint16_t>(2 * n - sr));
    unsigned char *ends = s + 14, *starts = ends + 2 * n + 2, *deltas = starts + 2 * n,
                  *ranges = deltas + 2 * n;
    for (size_t i = 0; i < n; i++) {
        put_be16(ends + 2 * i, segs[i].last);
        put_be16(starts + 2 * i, segs[i].first);
        put_be16(deltas + 2 * i, segs[i].delta);
        put_be16(ranges + 2 * i, 0);
    }
    return t;
}
