/*
 * Follows a classic font's character codes to Unicode. The encoding chosen from a family's id and
 * name selects a 256-entry code table, which is then adjusted for the glyphs one font really has,
 * or used to put its glyphs in Unicode order. Mostly table-driven: a case failing an EXPECT is
 * reported with its label and the rest still run. Log text is compared exactly, so rewording a
 * message breaks these tests.
 */
#include "classic/classic_kit.h"
#include "classic/macuni.h"
#include <gtest/gtest.h>

namespace
{
// Counts newline characters, so a last line without one is not counted.
int lines(const std::string &s)
{
    return int(std::count(s.begin(), s.end(), '\n'));
}
} // namespace

// From 16384 up, each script has 512 family ids: 16384 + 512 * 5 is expected to give 6, one more
// than the multiplier. Below that the name can decide, as id 23 gives the symbol encoding for
// "Symbol" but Roman for "symbol".
TEST(fam_enc, script_of_the_id_or_a_pictorial_family)
{
    struct {
        int id;
        const char *name;
        int enc;
    } cases[] = {
        {3, "Geneva", enc_roman},
        {16384, "Osaka", enc_japanese},
        {16384 + 512 * 6, "Moskva", enc_cyrillic},
        {16384 + 512 * 28, "Warszawa", enc_central_eur},
        {23, "Symbol", enc_symbol},
        {13, "Zapf Dingbats", enc_dingbats},
        {23, "symbol", enc_roman}, // the names are matched exactly
        {16384 + 512 * 5, "Athens", 6},
    };
    for (const auto &c : cases) {
        fond f;
        // The largest id here, 16384 + 512 * 28 = 30720, still fits in int16_t.
        f.fam_id = int16_t(c.id);
        EXPECT_EQ(fam_enc(f, c.name), c.enc) << c.name;
    }
}

// The table holds one character per code, so -1 stands both for a lead byte of a two-byte
// character and for a code that needs a sequence of characters.
TEST(make_code_map, codes_through_the_charset_of_each_script)
{
    struct {
        int enc;
        int code;
        int32_t uni; // -1: no character
    } cases[] = {
        {enc_roman, 0x41, 0x41},
        {enc_roman, 0x20, 0x20},
        {enc_roman, 0x80, 0xC4},
        {enc_roman, 0xA5, 0x2022},
        {enc_roman, 0xCA, 0xA0},
        {enc_roman, 0xDB, 0x20AC},
        {enc_roman, 0xC6, 0x2206}, // Apple's table: glibc has U+0394
        {enc_roman, 0xF0, 0xF8FF}, //   and U+E01E
        {enc_roman, 0xFF, 0x02C7},
        {enc_roman, 0x11, 0x11},
        {enc_roman, 0x00, 0x00},
        {enc_roman, 0xDE, 0xFB01},
        {enc_cyrillic, 0x80, 0x0410},
        {enc_cyrillic, 0xE0, 0x0430},
        {enc_cyrillic, 0x41, 0x41},
        {enc_central_eur, 0x81, 0x0100},
        {enc_central_eur, 0x41, 0x41},
        {enc_japanese, 0x41, 0x41},
        {enc_japanese, 0x5C, 0xA5},
        {enc_japanese, 0xB1, 0xFF71},
        {enc_japanese, 0x80, 0x5C},
        {enc_japanese, 0xA0, 0xA0},
        {enc_japanese, 0xFD, 0xA9},
        {enc_japanese, 0x1A, 0x1A},
        {enc_japanese, 0x1B, 0x1B},
        {enc_japanese, 0x81, -1},
        {enc_japanese, 0xE0, -1}, // lead bytes of two
        {3, 0x41, 0x41},
        {3, 0xB0, -1}, // Korean
        {2, 0x7A, 0x7A},
        {2, 0xA4, -1}, // traditional Chinese
        {25, 0x30, 0x30},
        {25, 0xC1, -1}, // simplified Chinese
        {enc_symbol, 0x61, 0x03B1}, // Apple's Symbol table
        {enc_symbol, 0x22, 0x2200},
        {enc_symbol, 0xBD, 0x23D0}, // its 2005 revision
        {enc_symbol, 0xE0, 0x25CA},
        {enc_symbol, 0xE2, -1},     // a character and a variant tag
        {enc_symbol, 0xF0, 0xF8FF},
        {enc_symbol, 0x80, -1},
        {enc_symbol, 0x11, 0x11},
        {enc_dingbats, 0x21, 0x2701}, // Apple's Dingbats table
        {enc_dingbats, 0x48, 0x2605},
        {enc_dingbats, 0x8D, 0x2775},
        {enc_dingbats, 0xFE, 0x27BE},
        {enc_dingbats, 0xF0, -1},
        {enc_dingbats, 0xA0, -1},
    };
    for (const auto &c : cases) {
        logbuf log;
        code_map m = make_code_map(c.enc, log);
        // Needed because an as-is map would also satisfy the rows whose code equals its character,
        // such as 0x41.
        EXPECT_FALSE(m.as_is) << c.enc;
        EXPECT_EQ(log.text, "") << c.enc;
        EXPECT_EQ(m.uni[c.code], c.uni) << "encoding " << c.enc << " code " << c.code;
    }
}

TEST(make_code_map, one_to_one_where_the_charset_is_single_byte)
{
    for (int enc : {enc_roman, enc_cyrillic, enc_central_eur}) {
        logbuf log;
        code_map m = make_code_map(enc, log);
        // Sorted as a copy, since the loop below still looks up m.uni by code.
        std::vector<int32_t> u(std::begin(m.uni), std::end(m.uni));
        EXPECT_TRUE(std::none_of(u.begin(), u.end(), [](int32_t v) { return v < 0; })) << enc;
        std::sort(u.begin(), u.end());
        // Sorting puts equal values side by side, so finding no equal neighbours means no two
        // codes share a character.
        EXPECT_EQ(std::adjacent_find(u.begin(), u.end()), u.end()) << enc;
        for (int c = 0; c < 0x80; c++)
            EXPECT_EQ(m.uni[c], c) << enc;
    }
}

TEST(make_code_map, encodings_without_a_converter_are_left_as_they_are)
{
    for (int enc : {4, 5, 6, 21, 32, 99}) {
        logbuf log;
        code_map m = make_code_map(enc, log);
        EXPECT_TRUE(m.as_is) << enc;
        EXPECT_EQ(lines(log.text), 1) << enc;
        EXPECT_EQ(log.text, "no converter to Unicode for Mac encoding " + std::to_string(enc) +
                                ": character codes left as they are\n");
        // ASSERT stops the test at the first wrong code instead of reporting up to 256 of them.
        for (int c = 0; c < 256; c++)
            ASSERT_EQ(m.uni[c], c);
    }
}

TEST(uni_order, unicode_order_with_dropped_and_shared_codes)
{
    // Codes 0x41..0x45; by hand, 0x43 has no character and 0x45 shares 0x41's.
    code_map m;
    // Accounts for the MAC-CYRILLIC in the expected message; the table itself is filled by hand.
    m.enc = enc_cyrillic;
    std::fill(std::begin(m.uni), std::end(m.uni), -1);
    m.uni[0x41] = 0x2000;
    m.uni[0x42] = 0x30;
    m.uni[0x44] = 0x1000;
    m.uni[0x45] = 0x2000;
    std::vector<nfnt_glyph> gs(5);
    for (int i = 0; i < 5; i++)
        gs[size_t(i)].code = uint8_t(0x41 + i);
    logbuf log;
    std::vector<uni_glyph> o = uni_order(gs, m, 9, log);
    std::string got;
    for (const uni_glyph &u : o)
        got += std::to_string(u.uni) + ":" + std::to_string(u.g) + " ";
    // Each pair is character:glyph index. Code 0x42 (index 1) has 0x30 = 48, 0x44 (index 3) has
    // 4096, and 0x41 (index 0) keeps 8192 because it comes before 0x45.
    EXPECT_EQ(got, "48:1 4096:3 8192:0 ");
    EXPECT_EQ(log.text, "font 9: codes without a character in MAC-CYRILLIC, dropped: 0x43\n"
                        "font 9: codes of a character an earlier code has, dropped: 0x45\n");

    // Through Mac Roman itself: ascending Unicode, nothing told.
    logbuf quiet;
    code_map roman = make_code_map(enc_roman, quiet);
    std::vector<nfnt_glyph> all(256);
    for (int c = 0; c < 256; c++)
        all[size_t(c)].code = uint8_t(c);
    o = uni_order(all, roman, 9, quiet);
    // Checked first because the loop below would pass on an empty result.
    ASSERT_EQ(o.size(), 256u);
    // Strictly ascending, so this rules out repeated characters too.
    for (size_t i = 1; i < o.size(); i++)
        EXPECT_LT(o[i - 1].uni, o[i].uni);
    EXPECT_EQ(quiet.text, "");
}

TEST(font_codes, control_code_symbols_of_a_roman_font)
{
    // Chicago's command key, check mark, diamond and Apple logo sit at
    // 0x11-0x14; a blank glyph there is a control code's.
    const std::vector<std::string> ink = {"#.", ".#"}, blank = {"..", ".."};
    struct {
        const char *what;
        int enc;
        // Mac Roman already gives 0xF0 the character 0xF8FF, so 0x14 may take it only when the
        // font has no glyph there; otherwise two glyphs would claim one character.
        bool f0;                  // a glyph at 0xF0
        std::vector<std::string> rows12;
        int32_t u11, u12, u13, u14;
    } cases[] = {
        {"Roman, no 0xF0", enc_roman, false, ink, 0x2318, 0x2713, 0x25C6, 0xF8FF},
        {"Roman with 0xF0", enc_roman, true, ink, 0x2318, 0x2713, 0x25C6, 0x14},
        {"Roman, blank 0x12", enc_roman, false, blank, 0x2318, 0x12, 0x25C6, 0xF8FF},
        {"Cyrillic", enc_cyrillic, false, ink, 0x11, 0x12, 0x13, 0x14},
        {"Symbol", enc_symbol, false, ink, 0x11, 0x12, 0x13, 0x14},
    };
    for (const auto &c : cases) {
        nf_font f;
        f.first = 0x11;
        f.last = 0xF0;
        // Ascent plus descent must equal the two rows of each image.
        f.ascent = 1;
        f.descent = 1;
        f.missing = {0, ink, 0, 2};
        // Only 0x12 varies. Its blank form is still two columns wide, so the glyph is present and
        // just its lack of ink tells it apart.
        for (int code : {0x11, 0x12, 0x13, 0x14})
            f.chars.push_back({code, code == 0x12 ? c.rows12 : ink, 0, 2});
        if (c.f0)
            f.chars.push_back({0xF0, ink, 0, 2});
        // Kept in a named variable because view() only points at these bytes.
        const bytes b = make_nfnt(f);
        logbuf log;
        nfnt n;
        ASSERT_TRUE(nfnt_read(view(b), 1, n, log)) << log.text;
        const code_map fam = make_code_map(c.enc, log);
        const code_map m = font_codes(fam, n, nfnt_glyphs(n, log));
        EXPECT_EQ(m.uni[0x11], c.u11) << c.what;
        EXPECT_EQ(m.uni[0x12], c.u12) << c.what;
        EXPECT_EQ(m.uni[0x13], c.u13) << c.what;
        EXPECT_EQ(m.uni[0x14], c.u14) << c.what;
        // The entry for 0xF0 stays as the family has it, even where 0x14 takes the same character.
        EXPECT_EQ(m.uni[0xF0], fam.uni[0xF0]) << c.what;
    }
}
