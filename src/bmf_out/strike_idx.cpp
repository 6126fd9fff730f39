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
    std::vector<uint32_t> dense(65536, 0);
    for (uint32_t g = 1; g < 65536; g++)
        if (seen[g]) {
            dense[g] = static_cast<uint32_t>(cl.glyph.size());
            cl.glyph.push_back(static_cast<uint16_t>(g));
        }
    cl.dg.reserve(cl.code.size());
    for (uint16_t c : cl.code)
        cl.dg.push_back(dense[map[c]]);
}

void build_idx(strike_idx &ix, const std::vector<glyph_rng> &rngs, const code_list &cl,
               uint64_t cap)
{
    const size_t G = cl.glyph.size();
    // The mapped glyphs a range covers, as places in cl.glyph.
    auto span = [&cl](const glyph_rng &r, size_t &lo, size_t &hi) {
        lo = size_t(std::lower_bound(cl.glyph.begin(), cl.glyph.end(), r.first) - cl.glyph.begin());
        hi = size_t(std::upper_bound(cl.glyph.begin(), cl.glyph.end(), r.last) - cl.glyph.begin());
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
    std::vector<uint32_t> &ng = ix.ng;
    ng.clear();
    for (size_t d = 0; d < G; d++) {
        ix.off[d + 1] = ix.off[d] + (need[d] ? static_cast<uint32_t>(cover[d]) : 0);
        if (need[d] && cover[d])
            ng.push_back(static_cast<uint32_t>(d));
    }
    ix.ent.assign(ix.off[G], 0);
    std::vector<uint32_t> &pos = ix.pos;
    pos.assign(ix.off.begin(), ix.off.end() - 1);
    for (uint32_t k = 0; k < rngs.size(); k++) {
        const glyph_rng &r = rngs[k];
        if (r.first > r.last)
            continue;
        size_t lo, hi;
        span(r, lo, hi);
        for (auto it = std::lower_bound(ng.begin(), ng.end(), uint32_t(lo));
             it != ng.end() && *it < hi; ++it)
            ix.ent[pos[*it]++] = k;
    }
}
