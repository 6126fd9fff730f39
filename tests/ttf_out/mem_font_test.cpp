// The pieces of fonts made whole in memory: the file with its directory
// and checksums, and the strikes.
#include "platform/byteord.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/emit.h"
#include "ttf_out/mem_sfnt.h"
#include "ttf_out/sbit.h"
#include <gtest/gtest.h>

// The input is out of order and two of its lengths, 5 and 54, are not multiples of four, so one
// file tries sorting, padding and checksums together.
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
    // The total comes to this constant only once head's adjustment field holds the difference, so
    // this also shows that build_sfnt filled in the zeroed field.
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
        // The adjustment is worked out from the whole file, directory included, so the checksum
        // entered for head has to be the one with this field at zero.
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
    // The 0xFF at index 2 belongs to no image: glyph 1 takes bytes 0 and 1, glyph 2 is empty, and
    // glyph 5, 9 pixels wide, takes two bytes from index 3.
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
    // Top less height gives 5 for glyph 1 and 1 for glyph 5; the empty glyph 2 would give 0 and
    // must not count.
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
            // A run stores one offset more than it has glyphs, so an image ends where the next
            // begins: the pair for glyph 1 lies 7 bytes apart, that for glyph 2 only 5, its bare
            // metrics.
            const uint32_t o0 = get_be32(sub + 8 + 4 * (g - first)),
                           o1 = get_be32(sub + 12 + 4 * (g - first));
            got[g] = std::vector<unsigned char>(ebdt.begin() + data + o0, ebdt.begin() + data + o1);
        }
    }
    ASSERT_EQ(got.size(), 3u);
    for (const want_img &w : want)
        EXPECT_EQ(got[w.gid], w.rec) << "glyph " << w.gid;
    // Strike records are 48 bytes each; the strike without glyphs is still listed, with its ppem
    // but no index subtables.
    const unsigned char *y = &eblc[8 + 48];
    EXPECT_EQ(get_be32(y + 8), 0u);
    EXPECT_EQ(y[45], 16);
}
