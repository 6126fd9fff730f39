// The pieces of fonts made whole in memory: the format 4 map from a code
// list, the file with its directory and checksums, and the strikes.
#include "platform/byteord.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/cmap_make.h"
#include "ttf_out/emit.h"
#include "ttf_out/mem_sfnt.h"
#include "ttf_out/sbit.h"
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
    const std::vector<std::vector<code_gid>> cases = {
        {{0x41, 1}},
        {{0x20, 1}, {0x21, 2}, {0x22, 3}, {0x30, 4}},       // one run, then a gap
        {{0x41, 2}, {0x42, 1}},                             // consecutive codes, glyphs not
        {{0x00, 1}, {0xF8FF, 2}, {0xFFFE, 3}, {0xFFFF, 4}}, // 0xFFFF ends the table
        {{0xF020, 1}, {0xF021, 2}},                         // a symbol map's codes
    };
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
    }
}

TEST(build_sfnt, sorts_pads_and_sums_the_file)
{
    std::vector<mem_tbl> tbls = {
        {tag4("post"), std::vector<unsigned char>(32, 7)},
        {tag4("head"), std::vector<unsigned char>(54, 1)},
        {tag4("OS/2"), std::vector<unsigned char>(5, 0xFF)},
    };
    // head's adjustment field as a writer leaves it: zero.
    std::fill(tbls[1].data.begin() + 8, tbls[1].data.begin() + 12, 0);
    const std::vector<unsigned char> f = build_sfnt(tbls);
    ASSERT_EQ(get_be16(&f[4]), 3);
    EXPECT_EQ(sumB32(f.data(), f.size()), 0xB1B0AFBAu);
    ASSERT_EQ(f.size() % 4, 0u);
    const uint32_t want_tags[] = {tag4("OS/2"), tag4("head"), tag4("post")};
    const size_t want_len[] = {5, 54, 32};
    for (int i = 0; i < 3; i++) {
        const unsigned char *e = &f[12 + 16 * i];
        EXPECT_EQ(get_be32(e), want_tags[i]);
        const uint32_t off = get_be32(e + 8), len = get_be32(e + 12);
        EXPECT_EQ(off % 4, 0u);
        EXPECT_EQ(len, want_len[i]);
        std::vector<unsigned char> t(f.begin() + off, f.begin() + off + pad4(len));
        if (want_tags[i] == tag4("head"))
            std::fill(t.begin() + 8, t.begin() + 12, 0); // summed without the adjustment
        EXPECT_EQ(get_be32(e + 4), sumB32(t.data(), t.size())) << i;
    }
}

TEST(build_sbits, indexes_each_run_of_glyphs_and_places_its_images)
{
    // Glyphs 1, 2 and 5 in one strike (two runs), an empty 0 x 0 one among
    // them; a second strike with no glyph at all.
    sbit_size a;
    a.ppem = 12;
    a.asc = 9;
    a.desc = -3;
    a.bits = {0xA0, 0x40, 0xFF, 0x80, 0x3C};
    a.imgs = {{1, 3, 2, 0, 7, 4, 0}, {2, 0, 0, 0, 0, 3, 2}, {5, 9, 1, -1, 2, 8, 3}};
    sbit_size b;
    b.ppem = 16;
    std::vector<unsigned char> ebdt, eblc;
    build_sbits({a, b}, ebdt, eblc);
    ASSERT_EQ(get_be32(&eblc[4]), 2u);
    const unsigned char *z = &eblc[8];
    EXPECT_EQ(get_be32(z + 8), 2u); // index subtables
    EXPECT_EQ(get_be16(z + 40), 1);
    EXPECT_EQ(get_be16(z + 42), 5);
    EXPECT_EQ(z[44], 12);
    EXPECT_EQ(z[45], 12);
    EXPECT_EQ(static_cast<int8_t>(z[16]), 9);
    EXPECT_EQ(static_cast<int8_t>(z[17]), -3);
    EXPECT_EQ(static_cast<int8_t>(z[24]), 7); // maxBeforeBL
    EXPECT_EQ(static_cast<int8_t>(z[25]), 1); // minAfterBL: 2 - 1
    const uint32_t arr = get_be32(z);
    struct want_img {
        uint16_t gid;
        std::vector<unsigned char> rec; // small metrics, then the rows
    };
    const want_img want[] = {
        {1, {2, 3, 0, 7, 4, 0xA0, 0x40}},
        {2, {0, 0, 0, 0, 3}},
        {5, {1, 9, 0xFF, 2, 8, 0x80, 0x3C}},
    };
    std::map<uint16_t, std::vector<unsigned char>> got;
    for (uint32_t r = 0; r < 2; r++) {
        const unsigned char *e = &eblc[arr + 8 * r];
        const uint16_t first = get_be16(e), last = get_be16(e + 2);
        const unsigned char *sub = &eblc[arr + get_be32(e + 4)];
        ASSERT_EQ(get_be16(sub), 1);
        ASSERT_EQ(get_be16(sub + 2), 1);
        const uint32_t data = get_be32(sub + 4);
        for (uint16_t g = first; g <= last; g++) {
            const uint32_t o0 = get_be32(sub + 8 + 4 * (g - first)),
                           o1 = get_be32(sub + 12 + 4 * (g - first));
            got[g] = std::vector<unsigned char>(ebdt.begin() + data + o0, ebdt.begin() + data + o1);
        }
    }
    ASSERT_EQ(got.size(), 3u);
    for (const want_img &w : want)
        EXPECT_EQ(got[w.gid], w.rec) << "glyph " << w.gid;
    const unsigned char *y = &eblc[8 + 48];
    EXPECT_EQ(get_be32(y + 8), 0u);
    EXPECT_EQ(y[45], 16);
}
