// --woff2: a .woff2 beside every .ttf any writer makes (the streamed .ttf,
// a classic family's, --outline's, each face of --all-faces), the .ttf and
// the lines as without it; a font the compressor refuses ends the run, or
// its face, and leaves nothing of it.
#include <glyphwain/convert.h>
#include <gtest/gtest.h>
#include <map>
#include "classic/family_kit.h"
#include "container/cont_kit.h"
#include "sink/woff2_sink.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// An sfnt face of one 8-pixel strike, glyphs 'A' and 'B'. Its glyf is
// emptied (a bitmap face, as Terminus OTB's) or holds two glyphs of the
// kit's filler bytes, a glyph of 8224 contours in 20 bytes: the .ttf
// carries it as it is, and the compressor refuses it.
bytes strike_face(bool bare)
{
    std::vector<tbl> t = font_tables(cmap_run(0x41, 0x42, 3));
    for (tbl &x : t) {
        if (x.tag == "glyf" && bare)
            x.data.clear();
        if (x.tag == "head")
            x.data[50] = x.data[51] = 0;   // short loca
        if (x.tag == "loca")
            x.data = bare ? bytes(6, 0) : bytes{0, 0, 0, 10, 0, 18};
    }
    const glyph_img a = img_of({"#.", ".#"}, 0, 2, 3, 3);
    bytes bloc, bdat;
    make_bitmaps({{8, {{1, 7, 3, 4, {a, a}}}}}, bloc, bdat);
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

struct conv {
    glyphwain::result r;
    std::vector<glyphwain::output> outs;
};

conv run(const bytes &in, glyphwain::options o)
{
    o.output = "o";
    glyphwain::mem_sink ms;
    conv c{glyphwain::convert(in.data(), in.size(), o, ms), {}};
    c.outs = std::move(ms.outputs);
    return c;
}

std::vector<std::string> names(const std::vector<glyphwain::output> &outs)
{
    std::vector<std::string> n;
    for (const glyphwain::output &o : outs)
        n.push_back(o.name);
    return n;
}
} // namespace

TEST(woff2, beside_every_ttf_of_every_writer)
{
    const bytes classic = make_fork(tiny_family("Fam", 300, {0, 1})).b;
    const bytes two = make_fork([] {
                          std::vector<rsrc> rs = tiny_family("Fam", 300, {0});
                          rs.push_back({"sfnt", 128, strike_face(true)});
                          return rs;
                      }()).b;
    struct {
        const char *what;
        bytes in;
        bool be, outline, every;
        std::vector<std::string> files;   // in the order they are committed
    } cases[] = {
        {"a bitmap face's streamed .ttf", strike_face(true), false, false, false,
         {"o.ttf", "o.woff2"}},
        {"with -be, the strike file untouched", strike_face(true), true, false, false,
         {"o.ttf", "o.woff2", "o_8"}},
        {"a classic family's files, made in memory", classic, false, false, false,
         {"o.ttf", "o.woff2", "o_Bold.ttf", "o_Bold.woff2"}},
        {"--outline's file per size and style", classic, false, true, false,
         {"o_12.ttf", "o_12.woff2", "o_12_Bold.ttf", "o_12_Bold.woff2"}},
        {"--outline of an sfnt face's strike", strike_face(true), false, true, false,
         {"o_8.ttf", "o_8.woff2"}},
        {"--all-faces", two, false, false, true,
         {"o-Kit.ttf", "o-Kit.woff2", "o-Fam.ttf", "o-Fam.woff2"}},
    };
    for (const auto &c : cases) {
        glyphwain::options o;
        o.be = c.be;
        o.outline = c.outline;
        o.all_faces = c.every;
        const conv plain = run(c.in, o);
        o.woff2 = true;
        const conv w = run(c.in, o);
        ASSERT_EQ(w.r.status, 0) << c.what << "\n" << w.r.lines;
        EXPECT_EQ(w.r.lines, plain.r.lines) << c.what;
        EXPECT_EQ(names(w.outs), c.files) << c.what;
        std::map<std::string, bytes> was;
        for (const glyphwain::output &f : plain.outs)
            was[f.name] = f.bytes;
        for (const glyphwain::output &f : w.outs) {
            if (!f.name.ends_with(".woff2")) {
                EXPECT_EQ(f.bytes, was[f.name]) << c.what << ": " << f.name;
                continue;
            }
            EXPECT_EQ(f.mime, "font/woff2") << c.what;
            // The header: signature, the sfnt's flavour, the file's length
            // and the .ttf's number of tables.
            const bytes &ttf = was.at(f.name.substr(0, f.name.size() - 6) + ".ttf");
            ASSERT_GE(f.bytes.size(), 48u) << c.what;
            EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.begin() + 4), "wOF2") << c.what;
            EXPECT_EQ(at32(f.bytes, 4), 0x00010000u) << c.what;
            EXPECT_EQ(at32(f.bytes, 8), f.bytes.size()) << c.what;
            EXPECT_EQ(at16(f.bytes, 12), at16(ttf, 4)) << c.what;
        }
        size_t faces_out = 0;
        for (const glyphwain::face_result &fr : w.r.faces)
            faces_out += fr.outputs.size();
        EXPECT_EQ(faces_out, c.files.size()) << c.what;
    }
}

TEST(woff2, a_refused_font_leaves_nothing)
{
    // Alone: the run fails and keeps nothing, on the command line too.
    glyphwain::options o;
    o.woff2 = true;
    const conv one = run(strike_face(false), o);
    EXPECT_EQ(one.r.status, 1);
    EXPECT_TRUE(one.r.lines.ends_with("error : cannot compress out-file(woff2)\n")) << one.r.lines;
    EXPECT_EQ(one.r.error, glyphwain::error_kind::output_refused);
    EXPECT_NE(one.r.diagnostics.find("o.ttf: the woff2 library refused the font"),
              std::string::npos)
        << one.r.diagnostics;
    EXPECT_TRUE(one.outs.empty());
    scratch s;
    write_file(s / "in.mac", strike_face(false));
    const run_res cli = run_gw({"--woff2", "-be", "in.mac", "o"}, s.dir);
    EXPECT_EQ(cli.status, 1);
    EXPECT_EQ(cli.last(), "error : cannot compress out-file(woff2)");
    EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"});
    // Among faces: that face fails and takes its files back, the next keeps its own.
    std::vector<rsrc> rs = tiny_family("Fam", 300, {0});
    rs.push_back({"sfnt", 128, strike_face(false)});
    const bytes two = make_fork(rs).b;
    o.all_faces = o.be = true;
    const conv all = run(two, o);
    EXPECT_EQ(all.r.status, 1);
    EXPECT_NE(all.r.lines.find("error : cannot compress out-file(woff2)\n"), std::string::npos);
    EXPECT_TRUE(all.r.lines.ends_with("error : 1 of 2 faces failed\n")) << all.r.lines;
    EXPECT_EQ(names(all.outs), (std::vector<std::string>{"o-Fam_12", "o-Fam.ttf", "o-Fam.woff2"}));
    ASSERT_EQ(all.r.faces.size(), 2u);
    EXPECT_EQ(all.r.faces[0].error, glyphwain::error_kind::output_refused);
    EXPECT_TRUE(all.r.faces[0].outputs.empty());
}

TEST(woff2, name_beside_the_ttf)
{
    EXPECT_EQ(woff2_path("o.ttf"), "o.woff2");
    EXPECT_EQ(woff2_path("dir.ttf/o_12_Bold.ttf"), "dir.ttf/o_12_Bold.woff2");
    EXPECT_EQ(woff2_path("o"), "o.woff2");
}
