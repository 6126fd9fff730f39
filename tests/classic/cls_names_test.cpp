/*
 * Checks the text made from a strike's style bits and size, and from a family's resource name.
 * Each test walks a table of inputs and expected strings, and a failure prints the style or the
 * label of its row. The calls share no state, so rows can be added in any order.
 */
#include "classic/names.h"
#include <gtest/gtest.h>

TEST(style_name, bits_spelled_in_order)
{
    struct {
        uint16_t style;
        const char *name, *path;
    } cases[] = {
        {0x00, "Regular", "out_12"},
        {0x01, "Bold", "out_12_Bold"},
        {0x02, "Italic", "out_12_Italic"},
        {0x03, "Bold Italic", "out_12_BoldItalic"},
        {0x04, "Underline", "out_12_Underline"},
        {0x08, "Outline", "out_12_Outline"},
        {0x10, "Shadow", "out_12_Shadow"},
        {0x20, "Condensed", "out_12_Condensed"},
        {0x40, "Extended", "out_12_Extended"},
        {0x41, "Bold Extended", "out_12_BoldExtended"},
        {0x7F, "Bold Italic Underline Outline Shadow Condensed Extended",
         "out_12_BoldItalicUnderlineOutlineShadowCondensedExtended"},
        {0x80, "Regular", "out_12"}, // beyond the QuickDraw styles
        {0x182, "Italic", "out_12_Italic"},
    };
    // Only the low seven bits are spelled: 0x182 is 0x100 + 0x80 + 0x02, which leaves Italic.
    for (const auto &c : cases) {
        EXPECT_EQ(style_name(c.style), c.name) << c.style;
        EXPECT_EQ(strike_path("out", 12, c.style), c.path) << c.style;
    }
    EXPECT_EQ(strike_path("dir/x y", 9, 0), "dir/x y_9");
    EXPECT_EQ(strike_path("a", 127, 2), "a_127_Italic");
}

TEST(fam_name, resource_name_as_utf8)
{
    // The 255-byte limit counts UTF-8 output, not input: 201 Mac Roman bytes are cut to 1 + 127 *
    // 2 = 255. The zero-byte row passes its length, or the literal would end at the zero.
    struct {
        const char *what;
        std::string in, out;
    } cases[] = {
        {"plain", "Geneva", "Geneva"},
        {"Mac Roman as UTF-8", "Caf\x8E \xA5", "Caf\xC3\xA9 \xE2\x80\xA2"},
        {"cut between characters", "x" + std::string(200, '\xA9'),
         "x" + [] { std::string u; for (int i = 0; i < 127; i++) u += "\xC2\xA9"; return u; }()},
        {"empty", "", ""},
        {"cut at a zero byte", std::string("Ab\0cd", 5), "Ab"},
        {"255 bytes kept", std::string(255, 'x'), std::string(255, 'x')},
        {"cut to 255 bytes", std::string(300, 'y'), std::string(255, 'y')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fam_name(c.in), c.out) << c.what;
}
