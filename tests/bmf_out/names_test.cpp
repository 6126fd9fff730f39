// The copyright, family and style strings taken from the name table.
#include "bmf_out/names.h"
#include "support/inproc.h"

namespace {
// Wraps the given bytes as the sole table of a font and runs get_names on it under inproc. The
// strings come back through nm, while the log text comes back in the result's out, so a caller can
// check both.
inproc_res names_of(const bytes &name, bmf_names &nm)
{
    test_input in(make_sfnt({{"name", name}}));
    return inproc([&](logbuf &log) { get_names(in.font, nm, log); });
}

// "グリフ" (glyph) in Shift-JIS and UTF-8.
const std::string sjis_glyph = "\x83\x4F\x83\x8A\x83\x74";
// Each character takes two bytes in Shift-JIS and three in UTF-8, so 6 bytes become 9. The first
// pair, 83 4F, becomes E3 82 B0, which the truncated case below expects by itself.
const std::string utf8_glyph = "\xE3\x82\xB0\xE3\x83\xAA\xE3\x83\x95";
}

TEST(get_names, macintosh_records)
{
    struct {
        const char *what;
        bytes name;
        std::string copy, fam, sty, out;
    } cases[] = {
        {"no Macintosh records", name_tbl({{3, 1, 0x409, 1, "W"}, {0, 3, 0, 2, "U"}}), "", "", "",
         ""},
        {"Roman names as UTF-8, ASCII as it is",
         name_tbl({{1, 0, 0, 0, "\xA9 1999 \x01"}, {1, 0, 0, 1, "Caf\x8E \xDB\xF0"},
                   {1, 0, 0, 2, "Bold"}, {1, 0, 0, 4, "ignored"}}),
         "\xC2\xA9 1999 \x01", "Caf\xC3\xA9 \xE2\x82\xAC\xEF\xA3\xBF", "Bold", ""},
        {"a zero byte ends the string", name_tbl({{1, 0, 0, 1, std::string("Ab\0cd", 5)}}), "",
         "Ab", "", ""},
        {"Japanese family replaces the English one, not the copyright",
         name_tbl({{1, 0, 0, 0, "(c)"}, {1, 0, 0, 1, "Glyph"}, {1, 1, 11, 0, sjis_glyph},
                   {1, 1, 11, 1, sjis_glyph}}),
         "(c)", utf8_glyph, "", ""},
        {"a truncated Japanese copyright warns and changes nothing",
         name_tbl({{1, 0, 0, 0, "(c)"}, {1, 1, 11, 0, "\x83"}, {1, 1, 11, 2, "\x83\x4F\x83"}}),
         "(c)", "", "\xE3\x82\xB0", "textconv_err : stt=83\ntextconv_err : stt=83\n"},
        {"other encoding and language pairs are passed over",
         name_tbl({{1, 0, 11, 1, "X"}, {1, 1, 0, 1, "Y"}, {1, 3, 0, 1, "Z"}}), "", "", "", ""},
        {"count 0", name_tbl({}), "", "", "", ""},
        {"a record longer than 255 bytes is cut", name_tbl({{1, 0, 0, 1, std::string(300, 'x')}}),
         "", std::string(255, 'x'), "", ""},
        // 127 two-byte characters and one of three bytes that would end at 257.
        {"a long Roman name is cut between characters",
         name_tbl({{1, 0, 0, 1, "x" + std::string(127, '\x8E') + "\xDB"},
                   {1, 0, 0, 2, std::string(200, '\xA9')}}),
         "", "x" + [] { std::string u; for (int i = 0; i < 127; i++) u += "\xC3\xA9"; return u; }(),
         [] { std::string u; for (int i = 0; i < 127; i++) u += "\xC2\xA9"; return u; }(), ""},
    };
    for (const auto &c : cases) {
        // A fresh nm for each case keeps strings left by one case from passing for the result of
        // the next.
        bmf_names nm;
        inproc_res r = names_of(c.name, nm);
        EXPECT_FALSE(r.ended) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(nm.copyright, c.copy) << c.what;
        EXPECT_EQ(nm.family, c.fam) << c.what;
        EXPECT_EQ(nm.style, c.sty) << c.what;
    }
}

namespace {
// UTF-16BE of text given as code points.
std::string u16(const std::vector<uint16_t> &cps)
{
    // Each value becomes one 16-bit unit, high byte first: 0xE9 gives 00 E9. A character above
    // 0xFFFF would have to be passed as its two surrogates.
    std::string s;
    for (uint16_t c : cps) {
        s.push_back(char(c >> 8));
        s.push_back(char(c & 0xFF));
    }
    return s;
}
}

// A Windows record counts only with encoding 1 and language 0x409, and the choice is made for each
// name id separately. Of two that qualify the first stays, hence "E" and not "F". The string of
// 'A', 0, 'B' is 00 41 00 00 00 42, so a single zero byte must not end it, only a whole zero unit.
TEST(get_names, windows_records_where_a_name_has_no_macintosh_one)
{
    const std::string cafe = u16({'C', 'a', 'f', 0xE9});   // "Café"
    struct {
        const char *what;
        bytes name;
        std::string copy, fam, sty;
    } cases[] = {
        {"Windows English names only",
         name_tbl({{3, 1, 0x409, 0, u16({'(', 'c', ')'})}, {3, 1, 0x409, 1, cafe},
                   {3, 1, 0x409, 2, u16({'B', 'o', 'l', 'd'})}}),
         "(c)", "Caf\xC3\xA9", "Bold"},
        {"a Macintosh record wins, name by name",
         name_tbl({{1, 0, 0, 1, "Mac"}, {3, 1, 0x409, 1, cafe}, {3, 1, 0x409, 2, u16({'S'})}}),
         "", "Mac", "S"},
        {"a Japanese Macintosh record counts as one",
         name_tbl({{1, 1, 11, 1, sjis_glyph}, {3, 1, 0x409, 1, cafe}}), "", utf8_glyph, ""},
        {"other Windows languages and encodings are passed over",
         name_tbl({{3, 1, 0x411, 1, cafe}, {3, 10, 0x409, 1, cafe}, {3, 1, 0x409, 1, u16({'E'})},
                   {3, 1, 0x409, 1, u16({'F'})}}),
         "", "E", ""},
        {"a zero character ends the string", name_tbl({{3, 1, 0x409, 1, u16({'A', 0, 'B'})}}),
         "", "A", ""},
        // 200 two-byte characters: cut before the one that would cross 255.
        {"cut to 255 bytes between characters",
         name_tbl({{3, 1, 0x409, 1, u16(std::vector<uint16_t>(200, 0xE9))}}), "",
         [] {
             std::string e;
             for (int i = 0; i < 127; i++)
                 e += "\xC3\xA9";
             return e;
         }(),
         ""},
    };
    for (const auto &c : cases) {
        bmf_names nm;
        inproc_res r = names_of(c.name, nm);
        EXPECT_FALSE(r.ended) << c.what;
        EXPECT_EQ(nm.copyright, c.copy) << c.what;
        EXPECT_EQ(nm.family, c.fam) << c.what;
        EXPECT_EQ(nm.style, c.sty) << c.what;
    }
}

TEST(get_names, nothing_beyond_the_table_is_read)
{
    // A string running past the end of the table stops there, and records
    // that count claims but the table does not hold are not read.
    bytes n = name_tbl({{1, 0, 0, 1, "Fam"}, {1, 0, 0, 2, "Style"}});
    // The 6 header bytes, the 12-byte first record and 8 more lead to the second record's
    // big-endian length, and + 1 picks its low byte. The length goes from 5 to 200.
    n[6 + 12 + 8 + 1] = 200;   // style's length
    // This is the low byte of the 16-bit count: 2 becomes 40, which would take 6 + 40 * 12 = 486
    // bytes for header and records.
    n[3] = 40;                 // count
    bmf_names nm;
    inproc_res r = names_of(n, nm);
    EXPECT_FALSE(r.ended);
    EXPECT_STREQ(nm.family, "Fam");
    EXPECT_STREQ(nm.style, "Style");

    // nm still holds "Fam" from the run above, so the empty family shows that old strings are
    // cleared even when the header cannot be read.
    r = names_of(bytes{0, 0, 0}, nm);   // too short for its header
    EXPECT_FALSE(r.ended);
    EXPECT_STREQ(nm.family, "");
}

TEST(get_names, missing_table)
{
    // names_of would put in a name table, so this font is built directly, with an empty cmap
    // alone.
    test_input in(make_sfnt({{"cmap", {}}}));
    bmf_names nm;
    inproc_res r = inproc([&](logbuf &log) { get_names(in.font, nm, log); });
    EXPECT_EQ(r.out, "error : not found table[name]\n");
}
