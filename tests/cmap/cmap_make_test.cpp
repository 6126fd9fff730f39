// The format 4 map of one Microsoft record that classic families get, made
// from a code list.
#include "cmap/cmap_make.h"
#include "platform/byteord.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
// A code's glyph by the format 4 rules, read here on their own terms.
uint16_t lookup4(const std::vector<unsigned char> &t, uint16_t code)
{
    const unsigned char *s = &t[get_be32(&t[8])];
    const size_t n = get_be16(s + 6) / 2;
    const unsigned char *ends = s + 14, *starts = ends + 2 * n + 2, *deltas = starts + 2 * n,
                        *ranges = deltas + 2 * n;
    for (size_t i = 0; i < n; i++)
        if (code <= get_be16(ends + 2 * i)) {
            if (code < get_be16(starts + 2 * i) || get_be16(ranges + 2 * i) != 0)
                return 0;
            return static_cast<uint16_t>(code + get_be16(deltas + 2 * i));
        }
    return 0;
}
} // namespace

TEST(make_cmap4, maps_every_listed_code_and_nothing_else)
{
    std::vector<std::vector<code_gid>> cases = {
        {{0x41, 1}},
        {{0x20, 1}, {0x21, 2}, {0x22, 3}, {0x30, 4}},       // one run, then a gap
        {{0x41, 2}, {0x42, 1}},                             // consecutive codes, glyphs not
        {{0x00, 1}, {0xF8FF, 2}, {0xFFFE, 3}, {0xFFFF, 4}}, // 0xFFFF ends the table
        {{0xF020, 1}, {0xF021, 2}},                         // a symbol map's codes
    };
    // Every other code of a byte: a segment each, 129 with the last.
    std::vector<code_gid> sparse;
    for (uint16_t c = 0; c < 256; c += 2)
        sparse.push_back({c, static_cast<uint16_t>(1 + c / 2)});
    cases.push_back(sparse);
    for (const auto &m : cases) {
        const std::vector<unsigned char> t = make_cmap4(m.size() == 2 ? 0 : 1, m);
        EXPECT_EQ(get_be16(&t[2]), 1);
        EXPECT_EQ(get_be16(&t[4]), 3);
        std::map<uint32_t, uint16_t> want;
        for (const code_gid &p : m)
            if (p.code != 0xFFFF)
                want[p.code] = p.gid;
        for (uint32_t c = 0; c <= 0xFFFF; c++) {
            const auto w = want.find(c);
            ASSERT_EQ(lookup4(t, uint16_t(c)), w == want.end() ? 0 : w->second)
                << "code " << c << " of a map of " << m.size();
        }
        // The last segment is the closing 0xFFFF one.
        const unsigned char *s = &t[12];
        const size_t n = get_be16(s + 6) / 2;
        EXPECT_EQ(get_be16(s + 14 + 2 * (n - 1)), 0xFFFF);
        EXPECT_EQ(get_be16(s + 2), t.size() - 12);
        // The binary search fields, from the segment count.
        int log2 = 0;
        while ((size_t(2) << log2) <= n)
            log2++;
        EXPECT_EQ(get_be16(s + 8), 2u << log2);
        EXPECT_EQ(get_be16(s + 10), log2);
        EXPECT_EQ(get_be16(s + 12), 2 * n - (2u << log2));
    }
}
