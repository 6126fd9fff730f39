/*
 * Checks the indexed way of matching character codes to glyph ranges against a brute-force walk
 * that serves as the reference. make_codes condenses a map of 65536 glyph numbers into sorted
 * lists, build_idx turns those and the ranges into an index, and idx_walk reads the matches back
 * from both. The random test compares the two walks match by match, order included, while the edge
 * test checks the condensed lists alone.
 */
#include "bmf_out/strike_idx.h"
#include <gtest/gtest.h>
#include <algorithm>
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
                // The size is compared after adding, so cap must be at least 1; with 0 the walk
                // would never stop early.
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
        // dg gives the position of the code's glyph among the distinct glyphs; off[d] to off[d +
        // 1] then bounds that glyph's range numbers in ent. Codes sharing a glyph share one slice.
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
        // With 300 glyphs many codes share one; with 60000 few do.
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
        // At most 2000 codes and 59 ranges give 118000 matches, so 1 << 20 never cuts; 500 can.
        const uint64_t cap = round % 4 == 3 ? 500 : 1u << 20;
        ASSERT_EQ(idx_walk(r, map, cap), plain_walk(r, map, cap)) << "round " << round;
    }
}

TEST(make_codes, gives_the_plain_lists_at_the_edges)
{
    // Codes and glyphs at both ends of their ranges, alone in their group of
    // four codes or 64 glyphs, or filling it; code 0xFFFF is never a code,
    // nor glyph 0 a glyph.
    std::vector<uint16_t> map(65536, 0);
    const std::vector<std::pair<uint32_t, uint16_t>> set = {
        {0, 1}, {3, 0xFFFF}, {4, 63}, {5, 64}, {6, 65}, {7, 0}, {0xFFFB, 2}, {0xFFFE, 0xFFFE},
        {0xFFFF, 7}, {100, 127}, {101, 128}, {102, 1}};
    for (auto [c, g] : set)
        map[c] = g;
    code_list cl;
    make_codes(map.data(), cl);
    std::vector<uint16_t> codes, glyphs;
    for (uint32_t c = 0; c <= 0xFFFE; c++)
        if (map[c])
            codes.push_back(uint16_t(c));
    std::vector<bool> has(65536);
    for (uint32_t c = 0; c <= 0xFFFE; c++)
        has[map[c]] = true;
    // Unmapped codes have set has[0], so the list starts at glyph 1.
    for (uint32_t g = 1; g < 65536; g++)
        if (has[g])
            glyphs.push_back(uint16_t(g));
    EXPECT_EQ(cl.code, codes);
    EXPECT_EQ(cl.glyph, glyphs);
    // The extra entry lets below[65536] hold the full count, here 9; below[64] is 3, for glyphs 1,
    // 2 and 63.
    ASSERT_EQ(cl.below.size(), 65537u);
    for (uint32_t g = 0; g <= 65536; g++)
        ASSERT_EQ(cl.below[g], std::lower_bound(glyphs.begin(), glyphs.end(), g) - glyphs.begin())
            << g;
    for (size_t i = 0; i < codes.size(); i++)
        EXPECT_EQ(cl.glyph[cl.dg[i]], map[codes[i]]);
}
