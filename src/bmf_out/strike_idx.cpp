#include "bmf_out/strike_idx.h"
#include <algorithm>
#include <cstring>

void make_codes(const uint16_t *map, code_list &cl)
{
    cl = code_list{};
    // Fresh memory costs a fault a page: a bit a glyph, and codes and
    // places reserved once. Most of the 65,536 codes and glyphs are unmapped
    // in most fonts: they are passed over four codes, or 64 glyphs, at a
    // time.
    std::vector<uint64_t> seen(65536 / 64, 0);
    auto mapped = [map](uint32_t c) {
        uint64_t w;
        std::memcpy(&w, map + c, sizeof w);
        return w != 0;
    };
    size_t n = 0;
    for (uint32_t c4 = 0; c4 < 65536; c4 += 4)
        if (mapped(c4))
            for (uint32_t c = c4; c < c4 + 4 && c <= 0xFFFE; c++)
                if (map[c]) {
                    n++;
                    seen[map[c] >> 6] |= uint64_t(1) << (map[c] & 63);
                }
    cl.code.reserve(n);
    cl.dg.reserve(n);
    for (uint32_t c4 = 0; c4 < 65536; c4 += 4)
        if (mapped(c4))
            for (uint32_t c = c4; c < c4 + 4 && c <= 0xFFFE; c++)
                if (map[c])
                    cl.code.push_back(static_cast<uint16_t>(c));
    cl.below.resize(65537);
    seen[0] &= ~uint64_t(1);   // glyph 0 is never among them
    for (uint32_t w = 0; w < 65536 / 64; w++) {
        const uint16_t k = static_cast<uint16_t>(cl.glyph.size());
        if (!seen[w]) {
            std::fill_n(cl.below.begin() + 64 * w, 64, k);
            continue;
        }
        for (uint32_t g = 64 * w; g < 64 * w + 64; g++) {
            cl.below[g] = static_cast<uint16_t>(cl.glyph.size());
            if (seen[w] >> (g & 63) & 1)
                cl.glyph.push_back(static_cast<uint16_t>(g));
        }
    }
    cl.below[65536] = static_cast<uint16_t>(cl.glyph.size());
    for (uint16_t c : cl.code)
        cl.dg.push_back(cl.below[map[c]]);
}

namespace {
// The mapped glyphs a range covers, as places in cl.glyph.
void span(const code_list &cl, const glyph_rng &r, size_t &lo, size_t &hi)
{
    lo = cl.below[r.first];
    hi = cl.below[uint32_t(r.last) + 1];
}

// The index when the walk reaches every code, the usual case: every mapped
// glyph is then needed, and the index is made in off and ent alone, which
// for a strike on a thread of its own is what fresh memory costs.
// off holds how many ranges cover each glyph; it becomes the offsets.
void idx_whole(strike_idx &ix, const std::vector<glyph_rng> &rngs, const code_list &cl)
{
    const size_t G = cl.glyph.size();
    arena_vec<uint32_t> &end = ix.off;   // where each glyph's entries end, then begin
    for (size_t d = 1; d < G; d++)
        end[d] += end[d - 1];
    end[G] = G ? end[G - 1] : 0;
    ix.ent.assign(end[G], 0);
    // Filled from the last range back, so each glyph's ranges ascend.
    for (size_t k = rngs.size(); k-- > 0;) {
        const glyph_rng &r = rngs[k];
        if (r.first > r.last)
            continue;
        size_t lo, hi;
        span(cl, r, lo, hi);
        for (size_t d = lo; d < hi; d++)
            ix.ent[--end[d]] = static_cast<uint32_t>(k);
    }
}
}

void build_idx(strike_idx &ix, const std::vector<glyph_rng> &rngs, const code_list &cl,
               uint64_t cap)
{
    const size_t G = cl.glyph.size();

    // How many ranges cover each mapped glyph, by a difference array; the
    // counts fit in 32 bits, as there are fewer ranges than that, and so
    // the sums are right even where a step wraps.
    arena_vec<uint32_t> &cnt = ix.off;
    cnt.assign(G + 1, 0);
    for (const glyph_rng &r : rngs)
        if (r.first <= r.last) {
            size_t lo, hi;
            span(cl, r, lo, hi);
            if (lo < hi) {
                cnt[lo]++;
                cnt[hi]--;
            }
        }
    for (size_t d = 1; d < G; d++)
        cnt[d] += cnt[d - 1];

    // The codes the walk reaches before the cap.
    ix.ncodes = cl.code.size();
    uint64_t total = 0;
    for (size_t i = 0; i < cl.code.size(); i++) {
        total += cnt[cl.dg[i]];
        if (total >= cap) {
            ix.ncodes = i + 1;
            break;
        }
    }
    if (ix.ncodes == cl.code.size()) {
        idx_whole(ix, rngs, cl);
        return;
    }

    // Cut short: only the glyphs of the codes reached are indexed.
    arena_vec<uint32_t> &cover = ix.cover;
    cover.swap(ix.off);   // the counts; off is made anew below
    arena_vec<uint8_t> &need = ix.need;
    need.assign(G, 0);
    for (size_t i = 0; i < ix.ncodes; i++)
        need[cl.dg[i]] = 1;

    ix.off.assign(G + 1, 0);
    arena_vec<uint32_t> &ng = ix.ng, &ngat = ix.ngat;
    ng.clear();
    ngat.resize(G + 1);
    for (size_t d = 0; d < G; d++) {
        ix.off[d + 1] = ix.off[d] + (need[d] ? cover[d] : 0);
        ngat[d] = static_cast<uint32_t>(ng.size());
        if (need[d] && cover[d])
            ng.push_back(static_cast<uint32_t>(d));
    }
    ngat[G] = static_cast<uint32_t>(ng.size());
    ix.ent.assign(ix.off[G], 0);
    arena_vec<uint32_t> &pos = ix.pos;
    pos.assign(ix.off.begin(), ix.off.end() - 1);
    for (uint32_t k = 0; k < rngs.size(); k++) {
        const glyph_rng &r = rngs[k];
        if (r.first > r.last)
            continue;
        size_t lo, hi;
        span(cl, r, lo, hi);
        for (uint32_t j = ngat[lo]; j < ng.size() && ng[j] < hi; j++)
            ix.ent[pos[ng[j]]++] = k;
    }
}
