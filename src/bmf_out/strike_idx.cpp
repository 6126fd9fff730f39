#include "bmf_out/strike_idx.h"
#include <algorithm>

void build_idx(strike_idx &ix, const std::vector<glyph_rng> &rngs, const uint16_t *map,
               uint64_t cap)
{
    // How many ranges cover each glyph, by a difference array.
    std::vector<int64_t> &cover = ix.cover;
    cover.assign(65537, 0);
    for (const glyph_rng &r : rngs)
        if (r.first <= r.last) {
            cover[r.first]++;
            cover[r.last + 1u]--;
        }
    for (int g = 1; g < 65536; g++)
        cover[g] += cover[g - 1];

    // The glyphs the walk needs, up to the code at which it reaches cap.
    std::vector<uint8_t> &need = ix.need;
    need.assign(65536, 0);
    ix.last_code = 0xFFFE;
    uint64_t total = 0;
    for (uint32_t c = 0; c <= 0xFFFE; c++) {
        uint16_t g = map[c];
        if (!g)
            continue;
        need[g] = 1;
        total += static_cast<uint64_t>(cover[g]);
        if (total >= cap) {
            ix.last_code = c;
            break;
        }
    }

    ix.off.assign(65537, 0);
    std::vector<uint16_t> &ng = ix.ng;
    ng.clear();
    for (uint32_t g = 0; g < 65536; g++) {
        ix.off[g + 1] = ix.off[g] + (need[g] ? static_cast<uint32_t>(cover[g]) : 0);
        if (need[g] && cover[g])
            ng.push_back(static_cast<uint16_t>(g));
    }
    ix.ent.assign(ix.off[65536], 0);
    std::vector<uint32_t> &pos = ix.pos;
    pos.assign(ix.off.begin(), ix.off.end() - 1);
    for (uint32_t k = 0; k < rngs.size(); k++) {
        const glyph_rng &r = rngs[k];
        if (r.first > r.last)
            continue;
        for (auto it = std::lower_bound(ng.begin(), ng.end(), r.first);
             it != ng.end() && *it <= r.last; ++it)
            ix.ent[pos[*it]++] = k;
    }
}
