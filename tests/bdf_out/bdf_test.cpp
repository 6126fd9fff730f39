/*
 * Checks the BDF writer by reading its own text back. Glyphs are small grids of grey levels that
 * add_grid turns into ink rows, from levels or from packed bits, and hands to bdf_add. The text of
 * bdf_text is then parsed by read_glyphs, and want_pixels states separately which pixels must come
 * out. The order of calls is bdf_begin, bdf_add with rising codes, then bdf_text; one test builds
 * a strike in pieces and puts them together with bdf_join. The header test looks lines up with
 * field and compares them with a table of expected values.
 */
#include "bdf_out/bdf.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>
#include "sfnt_in/ink_rows.h"

namespace {
// A glyph as a grid of levels 0..7, and where it sits.
struct grid {
    int w, h;
    // Levels run row by row from the top, so pixel (x, y) is lv[y * w + x] and lv must hold w * h
    // values. The top row lies at height by - 1: by = 1 puts it on the baseline row 0, by = 0 just
    // below it.
    std::vector<uint8_t> lv;
    int bx, by, adv;
};

// Adds g's glyph for code as a grey image, or (as_bits) as the 1-bit image
// of its dark pixels, as a 1-bit strike decodes it.
void add_grid(bdf_font &f, uint16_t code, const grid &g, bool as_bits = false)
{
    ink_rows r;
    if (as_bits) {
        // The bits run on from row to row without padding, first pixel in the top bit. A 10 x 2
        // grid takes (20 + 7) / 8 = 3 bytes, and pixel 10, the first of row 1, is bit 0x20 of byte
        // 1.
        std::vector<unsigned char> bits(size_t(g.w * g.h + 7) / 8, 0);
        for (int k = 0; k < g.w * g.h; k++)
            if (g.lv[size_t(k)] >= bdf_dark)
                bits[size_t(k) / 8] |= uint8_t(0x80 >> (k % 8));
        load_bits(rdr{bits.data(), bits.size()}, uint8_t(g.w), uint8_t(g.h), r);
    } else {
        load_levels(g.lv.data(), uint8_t(g.w), uint8_t(g.h), bdf_dark, r);
    }
    bdf_add(f, code, r, g.bx, g.by, g.adv);
}

using pixels = std::set<std::pair<int, int>>;   // (x, y up) of each dark pixel

// The dark pixels a grid must come out as: level 4 or more.
pixels want_pixels(const grid &g)
{
    // The threshold 4 is spelled out below and not taken from bdf_dark, which add_grid uses, so a
    // change of that constant makes the pixel sets differ.
    pixels p;
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++)
            if (g.lv[size_t(y * g.w + x)] >= 4)
                p.insert({g.bx + x, g.by - 1 - y});
    return p;
}

struct bdf_glyph {
    // A code of -1 means no ENCODING line was seen. bbx keeps the order of the BBX line: width,
    // height, then the x and y offsets of the lower left corner.
    int code = -1, dw = 0, sw = 0, bbx[4] = {};
    pixels px;
    bool tight = true;   // every edge row and column of the box has a dark pixel
};

// Reads the glyphs of a BDF text, as a reader of the format does.
std::map<int, bdf_glyph> read_glyphs(const std::string &text)
{
    // Keyed by code, so a second glyph of the same code would replace the first. The map's size
    // alone can't show a duplicate; the CHARS line has to be checked for that.
    std::map<int, bdf_glyph> out;
    std::istringstream in(text);
    std::string line;
    bdf_glyph g;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string key;
        f >> key;
        if (key == "STARTCHAR") {
            g = bdf_glyph{};
        } else if (key == "ENCODING") {
            f >> g.code;
        } else if (key == "DWIDTH") {
            f >> g.dw;
        } else if (key == "SWIDTH") {
            f >> g.sw;
        } else if (key == "BBX") {
            f >> g.bbx[0] >> g.bbx[1] >> g.bbx[2] >> g.bbx[3];
        } else if (key == "BITMAP") {
            std::set<int> xs, ys;
            for (int y = 0; y < g.bbx[1]; y++) {
                std::getline(in, line);
                // Rows are whole bytes of two hex digits: a box 9 wide needs (9 + 7) / 8 = 2
                // bytes, so 4 digits.
                EXPECT_EQ(line.size(), size_t((g.bbx[0] + 7) / 8 * 2)) << line;
                for (int x = 0; x < int(line.size()) * 4; x++) {
                    const int nib = std::stoi(line.substr(size_t(x / 4), 1), nullptr, 16);
                    if (!(nib >> (3 - x % 4) & 1))
                        continue;
                    EXPECT_LT(x, g.bbx[0]) << "a padding bit set in " << line;
                    // Rows come top first while the box is placed by its bottom edge. With BBX 9 2
                    // 2 -1, row 0 lies at height -1 + 2 - 1 - 0 = 0 and row 1 at -1.
                    g.px.insert({g.bbx[2] + x, g.bbx[3] + g.bbx[1] - 1 - y});
                    xs.insert(x);
                    ys.insert(y);
                }
            }
            // A box of 0 x 0 has no edges to test and keeps tight as true. A box with one side
            // zero fails here, since no pixel was collected from it.
            if (g.bbx[0] || g.bbx[1])
                g.tight = xs.count(0) && xs.count(g.bbx[0] - 1) && ys.count(0) &&
                          ys.count(g.bbx[1] - 1);
            // Exactly the rows that BBX announces were consumed above, so a surplus or missing row
            // shows up as a wrong line in this place.
            std::getline(in, line);
            EXPECT_EQ(line, "ENDCHAR");
            out[g.code] = g;
        }
    }
    return out;
}

// The value of a header line or property.
std::string field(const std::string &text, const std::string &key)
{
    // The key must start the line and be followed by a space, so FONT matches neither FONT_ASCENT
    // nor FONTBOUNDINGBOX, and SIZE does not match PIXEL_SIZE. The first match wins.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    return "(none)";
}

bdf_head head16()
{
    // 16 pixels per em with ascent 12 and descent 4. The advance checks rely on the 16: SWIDTH is
    // worked out from it.
    return bdf_head{"Fam", "Regular", "", 16, 12, 4, false};
}

TEST(bdf_glyph, pixels_box_and_advance_are_the_images)
{
    // Hand-picked shapes, then random ones, as grey images and as 1-bit
    // ones: every glyph read back holds exactly the grid's pixels of level
    // 4 or more, in the tightest box.
    std::vector<grid> gs = {
        {3, 3, {7, 0, 7, 0, 7, 0, 7, 0, 7}, 1, 3, 5},            // above the baseline
        {2, 4, {7, 7, 0, 7, 0, 7, 7, 7}, 0, 1, 3},               // below it
        {3, 3, {3, 3, 3, 3, 4, 3, 3, 3, 7}, -2, 2, 4},           // grey: cut to 4 and more
        {3, 2, {0, 3, 0, 1, 2, 3}, 0, 0, 6},                     // grey without a dark pixel
        {4, 1, {0, 0, 0, 0}, 0, 0, 7},                           // blank
        {1, 1, {7}, -128, 127, 255},                             // the extremes of a record
    };
    // As wide as a glyph record allows, with one dark pixel a row at columns 7, 100 and 254. The
    // tight box must be 254 - 7 + 1 = 248 columns wide and start at x = 5 + 7 = 12.
    grid wide{255, 3, std::vector<uint8_t>(255 * 3, 0), 5, 2, 200};
    wide.lv[7] = wide.lv[255 + 100] = wide.lv[2 * 255 + 254] = 7;
    gs.push_back(wide);
    std::mt19937 rng(22);
    for (int i = 0; i < 300; i++) {
        // The seed is fixed and a braced list is evaluated left to right, so a failing glyph
        // number means the same grid on the next run.
        grid g{int(1 + rng() % 40), int(1 + rng() % 40), {}, int(rng() % 21) - 10,
               int(rng() % 41) - 10, int(rng() % 30)};
        for (int k = 0; k < g.w * g.h; k++)
            g.lv.push_back(rng() % 3 ? 0 : uint8_t(rng() % 8));
        gs.push_back(g);
    }
    for (const bool as_bits : {false, true}) {
        SCOPED_TRACE(as_bits ? "1-bit" : "grey");
        bdf_font f;
        bdf_begin(f, head16(), 0);
        for (size_t c = 0; c < gs.size(); c++)
            add_grid(f, uint16_t(c + 1), gs[c], as_bits);
        const std::map<int, bdf_glyph> got = read_glyphs(bdf_text(f));
        ASSERT_EQ(got.size(), gs.size());
        for (size_t c = 0; c < gs.size(); c++) {
            SCOPED_TRACE("glyph " + std::to_string(c));
            const bdf_glyph &g = got.at(int(c + 1));
            EXPECT_EQ(g.px, want_pixels(gs[c]));
            EXPECT_TRUE(g.tight);
            EXPECT_EQ(g.dw, gs[c].adv);
            // Thousandths of the 16-pixel em, rounded to nearest: an advance of 5 is 312.5 and
            // must be written as (5000 + 8) / 16 = 313.
            EXPECT_EQ(g.sw, (gs[c].adv * 1000 + 8) / 16);
            if (g.px.empty()) {
                EXPECT_EQ(std::vector<int>(g.bbx, g.bbx + 4), std::vector<int>(4, 0));
            }
        }
    }
}

TEST(bdf_glyph, text_of_one_glyph)
{
    // A 10-wide glyph cut to columns 1..9 in two bytes a row, named and
    // encoded by its code.
    grid g{10, 2, {0, 7, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}, 1, 1, 11};
    bdf_font f;
    bdf_begin(f, head16(), 0);
    add_grid(f, 0x4E00, g);
    // Row 0 has ink in columns 1 and 9, bits 0 and 8 of the cut row: 80 80. Row 1 has column 8,
    // bit 7: 01 00. The box starts at x = 1 + 1 = 2, and its two rows at heights 0 and -1 give the
    // y offset -1.
    EXPECT_EQ(f.body, "STARTCHAR uni4E00\nENCODING 19968\nSWIDTH 688 0\nDWIDTH 11 0\n"
                      "BBX 9 2 2 -1\nBITMAP\n8080\n0100\nENDCHAR\n");
    bdf_head fs = head16();
    fs.font_specific = true;
    // Beginning again on a used font must clear both the body and the last code: 0xA5 is below
    // 0x4E00 and would otherwise be left out.
    bdf_begin(f, fs, 0);
    EXPECT_TRUE(f.body.empty());
    add_grid(f, 0xA5, g);
    EXPECT_EQ(f.body.substr(0, f.body.find('\n')), "STARTCHAR char165");
}

TEST(bdf_glyph, a_code_not_above_the_last_is_left_out)
{
    // Overlapping ranges of a damaged strike give a code two images.
    grid a{1, 1, {7}, 0, 1, 3}, b{2, 1, {7, 7}, 0, 1, 4};
    bdf_font f;
    bdf_begin(f, head16(), 0);
    add_grid(f, 0x41, a);
    add_grid(f, 0x41, b);
    add_grid(f, 0x40, b);
    add_grid(f, 0x42, b);
    const std::string t = bdf_text(f);
    // Both the second image of 0x41 and the late 0x40 are dropped, so 0x41 keeps the advance 3 of
    // its first image.
    EXPECT_EQ(field(t, "CHARS"), "2");
    const std::map<int, bdf_glyph> got = read_glyphs(t);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got.at(0x41).dw, 3);
    EXPECT_EQ(got.at(0x42).dw, 4);
}

TEST(bdf_glyph, a_strike_joined_from_pieces_is_the_strike_made_whole)
{
    // Pieces of a strike made on other threads, each from its own first
    // code, some of them empty or blank.
    std::mt19937 rng(7);
    std::vector<grid> gs;
    for (int i = 0; i < 60; i++) {
        grid g{int(1 + rng() % 12), int(1 + rng() % 12), {}, int(rng() % 9) - 4,
               int(rng() % 15) - 3, int(1 + rng() % 12)};
        for (int k = 0; k < g.w * g.h; k++)
            g.lv.push_back(i % 7 == 3 ? 0 : uint8_t(rng() % 2 * 7));
        gs.push_back(g);
    }
    bdf_font whole;
    bdf_begin(whole, head16(), 0);
    for (size_t c = 0; c < gs.size(); c++)
        add_grid(whole, uint16_t(0x20 + 3 * c), gs[c], true);
    // The cuts are glyph indexes, and glyphs with index % 7 == 3 are blank. So 17, 17 is an empty
    // piece, 3, 4 and 59, 60 are pieces of one blank glyph, and the piece from 17 opens with a
    // blank. Pieces are joined in ascending code order.
    for (const std::vector<size_t> &cuts : std::vector<std::vector<size_t>>{
             {0, 60}, {0, 1, 60}, {0, 17, 17, 40, 59, 60}, {0, 3, 4, 5, 6, 30, 60}}) {
        bdf_font joined;
        bdf_begin(joined, head16(), 0);
        for (size_t k = 0; k + 1 < cuts.size(); k++) {
            bdf_font piece;
            bdf_begin(piece, head16(), 0);
            for (size_t c = cuts[k]; c < cuts[k + 1]; c++)
                add_grid(piece, uint16_t(0x20 + 3 * c), gs[c], true);
            bdf_join(joined, piece);
        }
        EXPECT_EQ(bdf_text(joined), bdf_text(whole)) << cuts.size() << " pieces";
    }
}

struct head_case {
    const char *what;
    bdf_head h;
    std::vector<std::pair<uint16_t, grid>> glyphs;
    std::map<std::string, std::string> want;
};

TEST(bdf_header, properties)
{
    const grid dot{1, 1, {7}, 0, 1, 8}, tall{2, 20, std::vector<uint8_t>(40, 7), -1, 15, 4};
    // AVERAGE_WIDTH is in tenths of a pixel: advances 8 and 4 average 6, so 60, and differing
    // advances make the spacing P. The font box is the union: dot covers x 0, y 0 and tall x -1 to
    // 0, y -5 to 14, giving 2 20 -1 -5. DEFAULT_CHAR is 0xFFFD when the strike has it, else the
    // first code. Dashes and quotes in the family become spaces in FONT.
    const std::vector<head_case> cases = {
        {"a Unicode strike of one advance",
         {"My-Font \"X\"", "Bold Italic", "(c) 2001\nAll rights", 16, 12, 4, false},
         {{0x20, dot}, {0x41, dot}, {0xFFFD, dot}},
         {{"FONT", "--My Font  X -Bold-I-Normal--16-160-72-72-M-80-ISO10646-1"},
          {"FAMILY_NAME", "\"My-Font \"\"X\"\"\""},
          {"WEIGHT_NAME", "\"Bold\""},
          {"SLANT", "\"I\""},
          {"PIXEL_SIZE", "16"},
          {"POINT_SIZE", "160"},
          {"RESOLUTION_X", "72"},
          {"RESOLUTION_Y", "72"},
          {"SIZE", "16 72 72"},
          {"SPACING", "\"M\""},
          {"AVERAGE_WIDTH", "80"},
          {"CHARSET_REGISTRY", "\"ISO10646\""},
          {"CHARSET_ENCODING", "\"1\""},
          {"FONT_ASCENT", "12"},
          {"FONT_DESCENT", "4"},
          {"COPYRIGHT", "\"(c) 2001 All rights\""},
          {"DEFAULT_CHAR", "65533"},
          {"CHARS", "3"},
          {"FONTBOUNDINGBOX", "1 1 0 0"}}},
        {"a classic family without a charset, of two advances",
         {"Symbol", "Outline Condensed", "", 12, 9, 3, true},
         {{0x61, dot}, {0x62, tall}},
         {{"FONT", "--Symbol-Medium-R-Condensed-Outline-12-120-72-72-P-60-FontSpecific-0"},
          {"CHARSET_REGISTRY", "\"FontSpecific\""},
          {"SETWIDTH_NAME", "\"Condensed\""},
          {"ADD_STYLE_NAME", "\"Outline\""},
          {"SPACING", "\"P\""},
          {"AVERAGE_WIDTH", "60"},
          {"DEFAULT_CHAR", "97"},
          {"COPYRIGHT", "\"\""},
          {"FONTBOUNDINGBOX", "2 20 -1 -5"}}},
        {"a strike without line metrics: its glyphs' line",
         {"F", "Regular", "", 12, 0, 0, false},
         {{0x20, dot}, {0x30, tall}},
         {{"FONT_ASCENT", "15"}, {"FONT_DESCENT", "5"}, {"DEFAULT_CHAR", "32"}}},
        {"no glyphs", {"F", "Regular", "", 8, 7, 1, false}, {},
         {{"CHARS", "0"}, {"FONTBOUNDINGBOX", "0 0 0 0"}, {"AVERAGE_WIDTH", "0"}}},
    };
    for (const head_case &c : cases) {
        SCOPED_TRACE(c.what);
        bdf_font f;
        bdf_begin(f, c.h, 4);
        for (const auto &[code, g] : c.glyphs)
            add_grid(f, code, g);
        const std::string t = bdf_text(f);
        for (const auto &[k, v] : c.want)
            EXPECT_EQ(field(t, k), v) << k;
        EXPECT_EQ(t.rfind("STARTFONT 2.1\n", 0), 0u);
        EXPECT_EQ(t.substr(t.size() - 8), "ENDFONT\n");
        // The count of properties is theirs.
        const size_t a = t.find("STARTPROPERTIES "), b = t.find("ENDPROPERTIES");
        // The text between the end of the STARTPROPERTIES line and ENDPROPERTIES, one newline per
        // property, so counting newlines counts the properties.
        const std::string props = t.substr(t.find('\n', a) + 1, b - t.find('\n', a) - 1);
        EXPECT_EQ(field(t, "STARTPROPERTIES"),
                  std::to_string(std::count(props.begin(), props.end(), '\n')));
    }
}
}
