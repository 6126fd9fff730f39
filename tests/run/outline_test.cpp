// --outline through the library: which faces get per-size files and under
// which names, the line for a face with outlines, the files of -be beside
// them, and a grey strike traced where its level is 4 or more.
#include <glyphwain/convert.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "classic/family_kit.h"
#include "container/cont_kit.h"
#include "support/font_kit.h"

namespace
{
// An sfnt face of glyphs 'A' and 'B' with an 8-pixel strike (of bit_depth
// levels when it is 8); glyf emptied when bare.
bytes strike_face(bool bare, uint8_t depth = 1)
{
    std::vector<tbl> t = font_tables(cmap_run(0x41, 0x42, 3));
    for (tbl &x : t)
        if (x.tag == "glyf" && bare)
            x.data.clear();
    glyph_img a = img_of({"#.", ".#"}, 0, 2, 3, 3), b = a;
    if (depth == 8) {
        // Levels 7, 4 / 3, 0 of the strike's 0 to 7.
        a.bits = {0xFF, 0x80, 0x7F, 0x00};
        b = a;
    }
    bytes bloc, bdat;
    make_bitmaps({{8, {{1, 7, 3, 4, {a, b}}}, depth}}, bloc, bdat);
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

struct run_out {
    int status = 0;
    std::string lines;
    std::map<std::string, bytes> files;
};

run_out run(const bytes &in, bool outline, bool be = false, bool every = false)
{
    glyphwain::options o;
    o.outline = outline;
    o.be = be;
    o.all_faces = every;
    o.output = "o";
    glyphwain::mem_sink ms;
    const glyphwain::result r = glyphwain::convert(in.data(), in.size(), o, ms);
    run_out out{r.status, r.lines, {}};
    for (glyphwain::output &f : ms.outputs)
        out.files[f.name] = bytes(f.bytes.begin(), f.bytes.end());
    return out;
}

std::set<std::string> names(const run_out &r)
{
    std::set<std::string> s;
    for (const auto &[n, b] : r.files)
        s.insert(n);
    return s;
}

// The bytes of a table of a font.
bytes table_of(const bytes &f, const std::string &tag)
{
    const uint16_t n = at16(f, 4);
    for (uint16_t i = 0; i < n; i++) {
        const size_t e = 12 + 16 * size_t(i);
        if (std::string(f.begin() + long(e), f.begin() + long(e) + 4) == tag)
            return bytes(f.begin() + at32(f, e + 8), f.begin() + at32(f, e + 8) + at32(f, e + 12));
    }
    return {};
}
} // namespace

TEST(outline, files_and_lines)
{
    const bytes classic = make_fork(tiny_family("Fam", 300, {0, 1})).b;
    const bytes both = make_fork([] {
                           std::vector<rsrc> rs = tiny_family("Fam", 300, {0});
                           rs.push_back({"sfnt", 128, strike_face(true)});
                           return rs;
                       }()).b;
    struct tcase {
        const char *what;
        bytes in;
        bool be, every;
        std::set<std::string> files;
    };
    const std::vector<tcase> cases = {
        {"a classic family: a file per size and style", classic, false, false,
         {"o_12.ttf", "o_12_Bold.ttf"}},
        {"with -be, the bmf files beside them", classic, true, false,
         {"o_12", "o_12_Bold", "o_12.ttf", "o_12_Bold.ttf"}},
        {"a face of empty glyf: a file per strike", strike_face(true), false, false, {"o_8.ttf"}},
        {"--all-faces", both, false, true, {"o-Kit_8.ttf", "o-Fam_12.ttf"}},
    };
    for (const tcase &c : cases) {
        const run_out r = run(c.in, true, c.be, c.every);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.lines;
        EXPECT_EQ(names(r), c.files) << c.what;
        EXPECT_NE(r.lines.find("create outline ttf\n"), std::string::npos) << c.what;
    }
    // A face with outlines is written as without --outline, and says so.
    const bytes outlined = strike_face(false);
    const run_out with = run(outlined, true), without = run(outlined, false);
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.files, without.files);
    EXPECT_EQ(with.lines, "face has outlines; --outline leaves it as it is\n" + without.lines);
}

TEST(outline, grey_dark_from_level_4)
{
    // Levels 7, 4 over 3, 0: the top row alone is ink, one run of two pixels.
    const run_out r = run(strike_face(true, 8), true);
    ASSERT_EQ(r.status, 0) << r.lines;
    const bytes &f = r.files.at("o_8.ttf");
    const bytes glyf = table_of(f, "glyf"), loca = table_of(f, "loca");
    const uint32_t px = at16(table_of(f, "head"), 18) / 8;
    ASSERT_EQ(px, 256u);
    const size_t g1 = at32(loca, 4);
    EXPECT_EQ(at16(glyf, g1), 1);                              // one contour
    EXPECT_EQ(int16_t(at16(glyf, g1 + 2)), 0);                 // xMin
    EXPECT_EQ(int16_t(at16(glyf, g1 + 4)), int(1 * px));       // yMin: the top row, one pixel up
    EXPECT_EQ(int16_t(at16(glyf, g1 + 6)), int(2 * px));       // xMax
    EXPECT_EQ(int16_t(at16(glyf, g1 + 8)), int(2 * px));       // yMax
    EXPECT_EQ(at16(glyf, g1 + 10), 3);                         // four points
}
