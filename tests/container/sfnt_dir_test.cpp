/*
 * Checks the three steps of recognising sfnt data: whether a table directory fits its region,
 * whether a version word is one a bare sfnt may have, and where the faces of a collection lie. The
 * directory check takes any version word and hands it back, leaving the judgement to sfnt_known.
 * The collection tests spoil one word at a time, and also cover a collection that starts inside a
 * file and one with thousands of offsets.
 */
#include "container/sfnt_dir.h"
#include <gtest/gtest.h>
#include "container/cont_kit.h"

TEST(sfnt_dir_fits, the_whole_directory_and_at_least_one_table)
{
    // 12 bytes of header and 16 for each table: 12 + 2 * 16 = 44, hence the regions of 44 and 43
    // below.
    const bytes two = tiny_sfnt("true");   // 2 tables: a 44-byte directory
    struct {
        const char *what;
        bytes b;
        uint64_t region_len;   // 0: the whole file
        bool fits;
    } cases[] = {
        {"two tables", two, 0, true},
        {"directory exactly filling the region", two, 44, true},
        {"region one byte short of the directory", two, 43, false},
        {"no tables", make_sfnt({}, "true"), 0, false},
        {"header only", bytes(two.begin(), two.begin() + 12), 0, false},
        {"shorter than a header", bytes(two.begin(), two.begin() + 8), 0, false},
        {"any version word", tiny_sfnt("ABCD"), 0, true},
    };
    for (const auto &c : cases) {
        tmp_inp in(c.b);
        uint32_t ver = 0;
        const region r{0, c.region_len ? c.region_len : c.b.size()};
        EXPECT_EQ(sfnt_dir_fits(in.f, r, ver), c.fits) << c.what;
        // The version is compared only on success; what ver holds after a refusal is not tested.
        if (c.fits) {
            EXPECT_EQ(ver, at32(c.b, 0)) << c.what;
        }
    }
}

TEST(sfnt_known, the_versions_a_bare_sfnt_may_have)
{
    struct {
        uint32_t ver;
        bool known;
    } cases[] = {{tag_of("true"), true}, {0x00010000, true},       {tag_of("OTTO"), true},
                 {tag_of("typ1"), true}, {tag_of("ttcf"), false},  {0x00020000, false},
                 {0, false},             {tag_of("True"), false}};
    for (const auto &c : cases)
        EXPECT_EQ(sfnt_known(c.ver), c.known) << std::hex << c.ver;
}

TEST(read_ttc, every_face_with_a_directory_inside)
{
    const bytes two = make_ttc({tiny_sfnt(k_v1, 1), tiny_sfnt("true", 7)});
    {
        tmp_inp in(two);
        std::vector<ttc_face> faces;
        ASSERT_TRUE(read_ttc(in.f, region{0, two.size()}, faces));
        ASSERT_EQ(faces.size(), 2u);
        // The face offsets follow the 12-byte collection header, so the words at 12 and 16 belong
        // to faces 0 and 1.
        EXPECT_EQ(faces[0].dir_off, at32(two, 12));
        EXPECT_EQ(faces[1].dir_off, at32(two, 16));
        EXPECT_EQ(faces[0].version, 0x00010000u);
        EXPECT_EQ(faces[1].version, tag_of("true"));
    }
    // The same collection 40 bytes into a region: offsets count from its start.
    {
        bytes b(40, 0);
        b.insert(b.end(), two.begin(), two.end());
        tmp_inp in(b);
        std::vector<ttc_face> faces;
        ASSERT_TRUE(read_ttc(in.f, region{40, two.size()}, faces));
        // dir_off counts from the start of the file, while the stored word counts from the start
        // of the collection, so the 40 leading bytes are added.
        EXPECT_EQ(faces[1].dir_off, 40 + at32(two, 16));
    }
    struct {
        const char *what;
        // With two faces the header and offsets fill bytes 0 to 19, so face offsets 0 and 16 point
        // back into them. An offset of size - 20 leaves 20 bytes, fewer than the 28 that a
        // directory of one table needs.
        uint32_t at, val;   // the word changed
    } bad[] = {
        {"numFonts 0", 8, 0},
        {"numFonts in the millions", 8, 3000000},
        {"numFonts 0xFFFFFFFF", 8, 0xFFFFFFFF},
        {"numFonts one past the offsets the file holds", 8, uint32_t(two.size() - 12) / 4 + 1},
        {"version 3.0", 4, 0x00030000},
        {"a face offset past the end", 16, 0x7FFFFFF0},
        {"a face whose directory runs past the end", 16, uint32_t(two.size()) - 20},
        {"not ttcf", 0, tag_of("ttcg")},
        {"a face over the collection's header", 16, 0},
        {"a face over the offsets", 16, 16},
    };
    for (const auto &c : bad) {
        bytes b = two;
        put32(b, c.at, c.val);
        tmp_inp in(b);
        std::vector<ttc_face> faces;
        EXPECT_FALSE(read_ttc(in.f, region{0, b.size()}, faces)) << c.what;
        // Holds even where only the second offset is bad: the sound first face must not be left
        // behind.
        EXPECT_TRUE(faces.empty()) << c.what;
    }
}

TEST(read_ttc, a_count_as_large_as_the_file_allows_is_read_in_pieces)
{
    // 5000 offsets all naming the one directory: more than one chunk of them.
    const uint32_t n = 5000;
    bytes b;
    add_str(b, "ttcf");
    add32(b, 0x00020000);
    add32(b, n);
    // 12 + 4 * 5000 = 20012, just behind the last offset.
    const uint32_t dir = 12 + 4 * n;
    for (uint32_t i = 0; i < n; i++)
        add32(b, dir);
    const bytes f = tiny_sfnt();
    b.insert(b.end(), f.begin(), f.end());
    tmp_inp in(b);
    std::vector<ttc_face> faces;
    ASSERT_TRUE(read_ttc(in.f, region{0, b.size()}, faces));
    // Faces that share a directory are kept as separate entries, not merged.
    ASSERT_EQ(faces.size(), n);
    // The last entry shows that the pieces after the first were read as well.
    EXPECT_EQ(faces[n - 1].dir_off, dir);
}
