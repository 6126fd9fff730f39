#include "bmf_out/strike_idx.h"
#include <algorithm>

void make_codes(const uint16_t *map, code_list &cl)
{
    cl = code_list{};
    std::vector<uint8_t> seen(65536, 0);
    for (uint32_t c = 0; c <= 0xFFFE; c++)
        if (map[c]) {
            cl.code.push_back(static_cast<uint16_t>(c));
            seen[map[c]] = 1;
        }
    cl.below.assign(65537, 0);
    for (uint32_t g = 0; g < 65536; g++) {
        cl.below[g] = static_cast<uint32_t>(cl.glyph.size());
        if (g && seen[g])
            cl.glyph.push_back(static_cast<uint16_t>(g));
    }
    cl.below[65536] = static_cast<uint32_t>(cl.glyph.size());
    cl.dg.reserve(cl.code.size());
    for (uint16_t c : cl.code)
        cl.dg.push_back(cl.below[map[c]]);
}

void build_idx(strike_idx &ix, const std::vector<glyph_rng> &rngs, const code_list &cl,
               uint64_t cap)
{
    const size_t G = cl.glyph.size();
    // The mapped glyphs a range covers, as places in cl.glyph.
    auto span = [&cl](const glyph_rng &r, size_t &lo, size_t &hi) {
        lo = cl.below[r.first];
        hi = cl.below[uint32_t(r.last) + 1];
    };

    // How many ranges cover each mapped glyph, by a difference array.
    std::vector<int64_t> &cover = ix.cover;
    cover.assign(G + 1, 0);
    for (const glyph_rng &r : rngs)
        if (r.first <= r.last) {
            size_t lo, hi;
            span(r, lo, hi);
            if (lo < hi) {
                cover[lo]++;
                cover[hi]--;
            }
        }
    for (size_t d = 1; d < G; d++)
        cover[d] += cover[d - 1];

    // The glyphs the walk needs, up to the code at which it reaches cap.
    std::vector<uint8_t> &need = ix.need;
    need.assign(G, 0);
    ix.ncodes = cl.code.size();
    uint64_t total = 0;
    for (size_t i = 0; i < cl.code.size(); i++) {
        const uint32_t d = cl.dg[i];
        need[d] = 1;
        total += static_cast<uint64_t>(cover[d]);
        if (total >= cap) {
            ix.ncodes = i + 1;
            break;
        }
    }

    ix.off.assign(G + 1, 0);
    std::vector<uint32_t> &ng = ix.ng, &ngat = ix.ngat;
    ng.clear();
    ngat.resize(G + 1);
    for (size_t d = 0; d < G; d++) {
        ix.off[d + 1] = ix.off[d] + (need[d] ? static_cast<uint32_t>(cover[d]) : 0);
        ngat[d] = static_cast<uint32_t>(ng.size());
        if (need[d] && cover[d])
            ng.push_back(static_cast<uint32_t>(d));
    }
    ngat[G] = static_cast<uint32_t>(ng.size());
    ix.ent.assign(ix.off[G], 0);
    std::vector<uint32_t> &pos = ix.pos;
    pos.assign(ix.off.begin(), ix.off.end() - 1);
    for (uint32_t k = 0; k < rngs.size(); k++) {
        const glyph_rng &r = rngs[k];
        if (r.first > r.last)
            continue;
        size_t lo, hi;
        span(r, lo, hi);
        for (uint32_t j = ngat[lo]; j < ng.size() && ng[j] < hi; j++)
            ix.ent[pos[ng[j]]++] = k;
    }
}
