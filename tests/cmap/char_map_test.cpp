// The character map read from the chosen subtable: (0,3) as format 4,
// others in their own format, a Macintosh one made Unicode.
#include "cmap/char_map.h"
#include "support/inproc.h"

namespace {
// Runs make_gmap on a font whose cmap is the given table.
inproc_res gmap_of(const bytes &cmap, char_map &m)
{
    // in holds the font that read_face works on, so it has to live until inproc returns. When
    // make_gmap gives up, the tests see it as ended, status and out of the result.
    test_input in(make_sfnt({{"cmap", cmap}}));
    return inproc([&](logbuf &) { make_gmap(choose_cmap(read_face(in.font.in, 0, 0)), m); });
}

bytes sub03(const std::vector<seg> &segs, const std::vector<uint16_t> &ids = {})
{
    // With a single record the subtable starts at byte 4 + 8 = 12; refused_tables relies on this
    // when it patches bytes.
    return cmap_tbl({{0, 3, cmap4(segs, ids)}});
}
}

TEST(make_gmap, segment_walk)
{
    // The closing segment. The fields of a seg are start, end, delta and idRangeOffset.
    const seg fin{0xFFFF, 0xFFFF, 1, 0};
    // A glyph is code plus delta modulo 65536: 0x20 + 0xFFE3 gives 3. cnt counts visited codes,
    // not mapped ones: the first glyphIdArray case counts 3 although 0x42 gets glyph 0. The
    // segment 0xFFFF..0xFFFF adds nothing, but one from 0xFFF0 to 0xFFFF counts all its 16 codes
    // before it ends the walk. In the last case 2 * 65535 visits do not fit 16 bits, so the count
    // stays at 0xFFFF.
    struct {
        const char *what;
        bytes cmap;
        std::vector<std::pair<uint16_t, uint16_t>> map;   // code, glyph expected
        uint16_t cnt;
    } cases[] = {
        {"delta segment and the final one", sub03({{0x20, 0x7E, 0xFFE3, 0}, fin}),
         {{0x1F, 0}, {0x20, 3}, {0x7E, 97}, {0xFFFF, 0}}, 95},
        {"first segment at 0xFFFF maps nothing", sub03({fin, {0x20, 0x7E, 1, 0}}), {{0x20, 0}}, 0},
        {"start above end maps nothing and the walk goes on",
         sub03({{0x50, 0x40, 1, 0}, {0x60, 0x61, 1, 0}, fin}), {{0x40, 0}, {0x50, 0}, {0x60, 0x61}},
         2},
        // idRangeOffset counts from its own entry: 4 bytes to the final
        // segment's entry and the array behind it.
        {"glyphIdArray with delta; a zero value stays 0",
         sub03({{0x41, 0x43, 0x10, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {7, 0, 9}),
         {{0x41, 0x17}, {0x42, 0}, {0x43, 0x19}}, 3},
        {"an odd idRangeOffset loses its low bit",
         sub03({{0x41, 0x41, 0, 5}, {0xFFFF, 0xFFFF, 1, 0}}, {7}), {{0x41, 7}}, 1},
        {"a later segment wins and overlaps count twice",
         sub03({{0x41, 0x44, 1, 0}, {0x43, 0x45, 0x100, 0}, fin}),
         {{0x42, 0x43}, {0x43, 0x143}, {0x45, 0x145}}, 7},
        {"the first (0,3) record is used",
         cmap_tbl({{3, 1, cmap4({{0x30, 0x30, 5, 0}, fin})},
                   {0, 3, cmap4({{0x31, 0x31, 5, 0}, fin})},
                   {0, 3, cmap4({{0x32, 0x32, 5, 0}, fin})}}),
         {{0x30, 0}, {0x31, 0x36}, {0x32, 0}}, 1},
        {"a segment ending at 0xFFFF without the final one ends the walk",
         sub03({{0xFFF0, 0xFFFF, 1, 0}, {0x41, 0x41, 1, 0}}), {{0xFFFF, 0}, {0xFFFE, 0xFFFF},
         {0x41, 0}}, 16},
        {"a glyphIdArray position past the table gives glyph 0",
         sub03({{0x41, 0x42, 0, 4}, fin}, {9}), {{0x41, 9}, {0x42, 0}}, 2},
        {"more than 65,535 visits saturate the count",
         sub03({{0, 0xFFFE, 1, 0}, {0, 0xFFFE, 2, 0}, fin}), {{0, 2}, {0xFFFE, 0}}, 0xFFFF},
    };
    for (const auto &c : cases) {
        char_map m;
        inproc_res r = gmap_of(c.cmap, m);
        EXPECT_FALSE(r.ended) << c.what << ": " << r.out;
        EXPECT_EQ(r.out, "") << c.what;
        // Codes listed with glyph 0 check that the walk left them unmapped.
        for (auto [code, glyph] : c.map)
            EXPECT_EQ(m.gmap[code], glyph) << c.what << " code " << code;
        EXPECT_EQ(m.mapcnt, c.cnt) << c.what;
    }
}

TEST(make_gmap, refused_tables)
{
    const seg fin{0xFFFF, 0xFFFF, 1, 0};
    bytes arrays_past = sub03({{0x41, 0x41, 1, 0}, fin});
    // Byte 7 of the subtable is the low half of segCountX2. 0x40 stands for 32 segments, whose
    // four arrays would take 256 bytes.
    arrays_past[4 + 8 + 7] = 0x40;   // segCountX2 far beyond the table
    bytes zero_len = sub03({fin});
    // Clears both bytes of the length field. The expected message is the one for an unsupported
    // format, not the one for a broken table.
    zero_len[4 + 8 + 2] = zero_len[4 + 8 + 3] = 0;
    struct {
        const char *what;
        bytes cmap;
        std::string out;
    } cases[] = {
        {"no Unicode record, no Macintosh one of a script converted",
         cmap_tbl({{1, 5, cmap4({fin})}, {3, 0, cmap4({fin})}}),
         "error : not support cmap format\n"},
        {"length field 0", zero_len, "error : not support cmap format\n"},
        {"segment arrays past the table", arrays_past, "error : broken table[cmap]\n"},
        {"record list past the table", bytes{0, 0, 0, 9, 0, 0}, "error : broken table[cmap]\n"},
    };
    for (const auto &c : cases) {
        char_map m;
        inproc_res r = gmap_of(c.cmap, m);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
    }
}

namespace {
// Format 6 is a 10-byte header of format, length, language, first code and count, followed by a
// glyph for each code from first on.
bytes fmt6(uint16_t first, const std::vector<uint16_t> &glyphs)
{
    bytes b;
    for (uint32_t v : {6u, 10 + 2 * uint32_t(glyphs.size()), 0u, uint32_t(first),
                       uint32_t(glyphs.size())})
        add16(b, v);
    for (uint16_t g : glyphs)
        add16(b, g);
    return b;
}
}

TEST(make_gmap, other_records_in_their_own_format_or_made_from_a_macintosh_one)
{
    const seg fin{0xFFFF, 0xFFFF, 1, 0};
    bytes mac0 = hex("00 00 01 06 00 00");
    // The length 0x0106 is 262: 6 bytes of header and a glyph byte for each of 256 codes. resize
    // fills the codes not set below with glyph 0.
    mac0.resize(262);
    mac0[6 + 0x41] = 7;
    mac0[6 + 0x8E] = 8;   // é
    bytes f8 = fmt6(0x41, {1});
    // Changes just the low byte of the format number, so the rest keeps the layout of format 6.
    f8[1] = 8;
    // The count depends on the path. A Unicode subtable counts the visited codes, so {5, 0, 6}
    // gives 3; the converted Macintosh map counts the 2 codes that have a glyph, out of 256. Code
    // 0x8E must stay 0 because its glyph moved to U+00E9.
    struct {
        const char *what;
        bytes cmap;
        std::vector<std::pair<uint16_t, uint16_t>> map;
        uint16_t cnt;
        std::string out;
    } cases[] = {
        {"(0,1) format 6", cmap_tbl({{0, 1, fmt6(0x3041, {5, 0, 6})}, {3, 1, cmap4({fin})}}),
         {{0x3041, 5}, {0x3042, 0}, {0x3043, 6}}, 3, ""},
        {"(3,1) format 6", cmap_tbl({{3, 1, fmt6(0x20, {9})}}), {{0x20, 9}}, 1, ""},
        // The (0,3) subtable keeps being read as format 4: its segCountX2
        // field here is 0, so nothing is mapped.
        {"(0,3) format 6 read as format 4", cmap_tbl({{0, 3, fmt6(0, {4, 4, 4})}}), {{0, 0}}, 0, ""},
        {"a (1,0) map made Unicode", cmap_tbl({{1, 0, mac0}, {3, 0, cmap4({fin})}}),
         {{0x41, 7}, {0xE9, 8}, {0x8E, 0}}, 2, ""},
        {"a fallback in a format not read", cmap_tbl({{0, 0, f8}}), {}, 0,
         "error : not support cmap format\n"},
    };
    for (const auto &c : cases) {
        char_map m;
        inproc_res r = gmap_of(c.cmap, m);
        EXPECT_EQ(r.out, c.out) << c.what;
        // A refused table leaves no map to compare.
        if (!c.out.empty())
            continue;
        for (auto [code, glyph] : c.map)
            EXPECT_EQ(m.gmap[code], glyph) << c.what << " code " << code;
        EXPECT_EQ(m.mapcnt, c.cnt) << c.what;
    }
}

// The bmf and BDF files take the codes the .ttf's made cmap maps: none
// that names a glyph past the face.
TEST(make_gmap, a_macintosh_map_keeps_only_the_glyphs_of_the_face)
{
    bytes mac0 = hex("00 00 01 06 00 00");
    mac0.resize(262);
    mac0[6 + 0x41] = 7;
    mac0[6 + 0x42] = 200;
    const bytes maxp = hex("00 00 50 00 00 60");   // 96 glyphs
    // gmap_of packs a cmap alone, so this test builds its own font with a maxp to give the glyph
    // count. Glyph 200 is past the 96 of the face: 0x42 stays at 0 and is not counted.
    test_input in(make_sfnt({{"cmap", cmap_tbl({{1, 0, mac0}})}, {"maxp", maxp}}));
    char_map m;
    const inproc_res r =
        inproc([&](logbuf &) { make_gmap(choose_cmap(read_face(in.font.in, 0, 0)), m); });
    ASSERT_FALSE(r.ended) << r.out;
    EXPECT_EQ(m.gmap[0x41], 7);
    EXPECT_EQ(m.gmap[0x42], 0);
    EXPECT_EQ(m.mapcnt, 1);
}
