#include "bmf_out/strike_idx.h"
#include <gtest/gtest.h>
#include <random>

namespace {
// The matches of the plain walk: for each code in ascending order, every
// range covering its glyph in array order, stopping after cap matches.
std::vector<std::pair<uint32_t, uint32_t>> plain_walk(const std::vector<glyph_rng> &r,
                                                      const std::vector<uint16_t> &map,
                                                      uint64_t cap)
{
    std::vector<std::pair<uint32_t, uint32_t>> m;
    for (uint32_t c = 0; c <= 0xFFFE; c++)
        for (uint32_t k = 0; map[c] && k < r.size(); k++)
            if (r[k].first <= map[c] && map[c] <= r[k].last) {
                m.push_back({c, k});
                if (m.size() == cap)
                    return m;
            }
    return m;
}

std::vector<std::pair<uint32_t, uint32_t>> idx_walk(const std::vector<glyph_rng> &r,
                                                    const std::vector<uint16_t> &map, uint64_t cap)
{
    code_list cl;
    make_codes(map.data(), cl);
    strike_idx ix;
    build_idx(ix, r, cl, cap);
    std::vector<std::pair<uint32_t, uint32_t>> m;
    for (size_t n = 0; n < ix.ncodes; n++) {
        const uint32_t d = cl.dg[n];
        for (uint32_t j = ix.off[d]; j < ix.off[d + 1]; j++) {
            m.push_back({cl.code[n], ix.ent[j]});
            if (m.size() == cap)
                return m;
        }
    }
    return m;
}
}

TEST(strike_idx, gives_the_plain_walk_matches_in_order)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; round++) {
        const uint32_t glyphs = round % 2 ? 300 : 60000;
        std::vector<uint16_t> map(65536, 0);
        for (int i = 0; i < 2000; i++)
            map[rng() % 0xFFFF] = uint16_t(rng() % glyphs);
        std::vector<glyph_rng> r;
        for (int i = 0; i < int(rng() % 60); i++) {
            uint16_t a = uint16_t(rng() % glyphs), len = uint16_t(rng() % (round % 3 ? 8 : 4000));
            r.push_back(rng() % 10 == 0 ? glyph_rng{uint16_t(a + 1), a}   // empty
                                        : glyph_rng{a, uint16_t(std::min<uint32_t>(a + len, 0xFFFF))});
        }
        const uint64_t cap = round % 4 == 3 ? 500 : 1u << 20;
        ASSERT_EQ(idx_walk(r, map, cap), plain_walk(r, map, cap)) << "round " << round;
    }
}
