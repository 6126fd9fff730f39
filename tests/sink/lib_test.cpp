// The converter as a library: conversions in memory, two at once on two
// threads, give what the command line writes.
#include <glyphwain/convert.h>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include "support/font_kit.h"
#include "support/run_bin.h"
#include "container/cont_kit.h"

namespace {
// A font of one 8-pixel strike whose codes each lie in two ranges: strikes
// of thousands of codes, walked in pieces on the pool's threads, with a
// line for each code dropped.
bytes strike_font(uint16_t codes)
{
    // Every code shares one 2x2 image. With codes = 4096 the subtable covers glyphs 3..4098 and
    // the cmap maps 0x100..0x10FF onto them.
    glyph_img a = img_of({"#.", ".#"}, 0, 2, 3, 3);
    const index_sub run{2, 5, 3, uint16_t(3 + codes - 1), std::vector<glyph_img>(codes, a)};
    bytes bloc, bdat;
    // The 8-pixel strike lists the same run twice, so each of its codes falls in two subtables;
    // the 12-pixel strike lists it once.
    make_bitmaps({{8, {run, run}}, {12, {run}}}, bloc, bdat);
    std::vector<tbl> t = font_tables(cmap_run(0x100, uint16_t(0x100 + codes - 1), 3));
    // bdat and bloc go in ahead of cmap, which keeps the directory in tag order.
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

struct conversion {
    std::string lines;
    std::map<std::string, bytes> files;
    int status = -1;
};

// The command line's run of args + {in.mac, out} on font.
conversion by_cli(const bytes &font, std::vector<std::string> args)
{
    scratch s;
    write_file(s / "in.mac", font);
    args.push_back("in.mac");
    args.push_back("out");
    const run_res r = run_gw(args, s.dir);
    conversion c;
    c.status = r.status;
    // run_gw splits the output at its newlines; they are put back so that the text compares with
    // the library's single string.
    for (const std::string &l : r.lines)
        c.lines += l + "\n";
    // Whatever the run left beside the input is taken, so a stray temporary file would show up as
    // a difference.
    for (const std::string &f : s.files())
        if (f != "in.mac")
            c.files[f] = read_file(s / f);
    return c;
}

conversion by_lib(const bytes &font, const glyphwain::options &o)
{
    glyphwain::mem_sink sink;
    const glyphwain::result r = glyphwain::convert(font.data(), font.size(), o, sink);
    conversion c;
    c.status = r.status;
    c.lines = r.lines;
    for (const glyphwain::output &f : sink.outputs) {
        EXPECT_EQ(f.mime, f.name == "out.ttf" ? "application/x-truetype"
                                             : "application/x-vnd.Be-bitmap-font");
        // Checked before the assignment below, which would silently replace an earlier output of
        // the same name.
        EXPECT_EQ(c.files.count(f.name), 0u) << f.name;
        c.files[f.name] = f.bytes;
    }
    return c;
}

void expect_same(const conversion &lib, const conversion &cli, const char *what)
{
    EXPECT_EQ(lib.status, cli.status) << what;
    EXPECT_EQ(lib.lines, cli.lines) << what;
    EXPECT_EQ(lib.files.size(), cli.files.size()) << what;
    // Compared as a bool so that a mismatch does not print whole fonts; the size check above gives
    // a first hint.
    EXPECT_TRUE(lib.files == cli.files) << what;
}
}

TEST(library, two_conversions_at_once_give_the_command_lines_outputs)
{
    const bytes sample = read_file(GW_SOURCE_DIR "/samples/gwsample.mac");
    const bytes many = strike_font(4096);
    glyphwain::options a, b;
    a.be = b.be = true;
    a.jobs = 2;
    b.jobs = 3;
    a.output = b.output = "out";
    conversion la, lb;
    // Each thread writes only its own result, and both are read only after the joins.
    std::thread ta([&] { la = by_lib(sample, a); });
    std::thread tb([&] { lb = by_lib(many, b); });
    ta.join();
    tb.join();
    // The command line runs after the joins because run_gw forks, and its child allocates memory
    // before execv, which is not sure to work while other threads run.
    expect_same(la, by_cli(sample, {"-be", "--jobs=2"}), "sample");
    expect_same(lb, by_cli(many, {"-be", "--jobs=3"}), "many codes");
    // Equality alone would also hold if both sides wrote nothing. The second font gives three
    // files: out.ttf and one for each of its two strikes.
    EXPECT_EQ(la.files.size(), 4u);
    EXPECT_EQ(lb.files.size(), 3u);
}

TEST(library, options_and_failures_as_on_the_command_line)
{
    const bytes sample = read_file(GW_SOURCE_DIR "/samples/gwsample.mac");
    struct {
        const char *what;
        bytes font;
        std::vector<std::string> args;
        // Filled by position: be, the --all-tables switch, jobs, face, list, output. A field added
        // in between shifts every row below.
        glyphwain::options o;
        int status;
    } cases[] = {
        {"plain", sample, {}, {}, 0},
        {"--all-tables, one job", sample, {"--all-tables", "--jobs=1", "-be"},
         {true, true, 1, "", false, "out"}, 0},
        {"--face by number", sample, {"--face=1"}, {false, false, 0, "1", false, "out"}, 0},
        {"--face that is none", sample, {"--face=9"}, {false, false, 0, "9", false, "out"}, 1},
        {"--list", sample, {"--list"}, {false, false, 0, "", true, "out"}, 0},
        {"no font", bytes(100, 0x20), {"-be"}, {true, false, 0, "", false, "out"}, 1},
        {"an empty input", bytes{}, {}, {}, 1},
        // Its tables cut short: a failed run keeps no output.
        {"a font cut short", strike_font(4096), {"-be"}, {true, false, 0, "", false, "out"}, 1},
    };
    // Index 7 is the last row, so a row added before it must move this index. The font is 12952
    // bytes; its first 6476 hold the whole directory and about half of bdat, and every other table
    // lies past the end.
    cases[7].font.resize(cases[7].font.size() / 2);
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        if (c.o.list) {
            // --list takes one operand.
            scratch s;
            write_file(s / "in.mac", c.font);
            const run_res r = run_gw({"--list", "in.mac"}, s.dir);
            conversion cli;
            cli.status = r.status;
            for (const std::string &l : r.lines)
                cli.lines += l + "\n";
            // cli.files stays empty, so the library's listing must produce no output either.
            expect_same(by_lib(c.font, c.o), cli, c.what);
            continue;
        }
        const conversion lib = by_lib(c.font, c.o);
        EXPECT_EQ(lib.status, c.status) << c.what;
        expect_same(lib, by_cli(c.font, args), c.what);
    }
}

// convert_file reads a file as the command line does: an empty suitcase
// copied off a Mac stands for the ._ companion that keeps its fork.
TEST(library, convert_file_reads_the_companion_as_the_command_line_does)
{
    const bytes sample = read_file(GW_SOURCE_DIR "/samples/gwsample.mac");
    const bytes fork = make_fork({{"sfnt", 128, sample}}).b;
    scratch s;
    write_file(s / "Suitcase", {});
    write_file(s / "._Suitcase", make_apple(true, {{2, 64, fork}}));
    glyphwain::options o;
    o.be = true;
    o.output = "out";
    glyphwain::mem_sink sink;
    const glyphwain::result r = glyphwain::convert_file(s / "Suitcase", o, sink);
    const run_res cli = run_gw({"-be", "Suitcase", "out"}, s.dir);
    std::string lines;
    for (const std::string &l : cli.lines)
        lines += l + "\n";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, lines);
    std::map<std::string, bytes> files;
    for (const glyphwain::output &f : sink.outputs)
        files[f.name] = f.bytes;
    for (const std::string &f : s.files())
        if (f != "Suitcase" && f != "._Suitcase") {
            EXPECT_EQ(files.count(f), 1u) << f;
            EXPECT_TRUE(files[f] == read_file(s / f)) << f;
        }
    EXPECT_EQ(files.size(), 4u);

    // A file sink guards the input and its companion as the command line's
    // does: F.ttf's companion ._F.ttf is the .ttf of the output name ._F.
    write_file(s / "F.ttf", {});
    write_file(s / "._F.ttf", make_apple(true, {{2, 64, fork}}));
    glyphwain::file_sink fs;
    o.output = s / "._F";
    o.be = false;
    const glyphwain::result g = glyphwain::convert_file(s / "F.ttf", o, fs);
    EXPECT_EQ(g.status, 1);
    EXPECT_NE(g.lines.find("error : out-file(ttf) is the inp-file"), std::string::npos) << g.lines;
}
