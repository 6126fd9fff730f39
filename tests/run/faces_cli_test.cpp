// The options that pick and list faces, and how runs on damaged containers
// end: one line, the matching status, nothing left behind.
#include <gtest/gtest.h>
#include "container/cont_kit.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// The version string becomes the sfnt version of the font. The tests use it to make faces that are
// converted and faces that are refused.
bytes good_font(const std::string &version = "true")
{
    return make_sfnt(font_tables(cmap_run(0x41, 0x44, 3)), version);
}

// A fork of two faces whose data order (129, then 128) is not their ID order.
bytes two_face_fork()
{
    // Faces are numbered by the order of their data, so ID 129 is face 1 and ID 128 is face 2.
    return make_fork({{"sfnt", 129, good_font(k_v1), "Second"}, {"sfnt", 128, good_font(), "First"}})
        .b;
}

std::vector<std::string> usage_lines()
{
    return {"error : glyphwain  ver.0.00", "usage:\tglyphwain [-be] macttf outputname"};
}
}

TEST(faces_cli, help_version_and_usage)
{
    scratch s;
    write_file(s / "in.mac", good_font());
    run_res h = run_gw({"--help"}, s.dir);
    EXPECT_EQ(h.status, 0);
    for (const char *opt :
         {"-be", "--bdf", "--face=N", "--face=NAME", "--jobs=N", "--list", "--all-tables"})
        EXPECT_NE(std::find_if(h.lines.begin(), h.lines.end(),
                               [&](const std::string &l) { return l.find(opt) != std::string::npos; }),
                  h.lines.end())
            << opt;
    run_res v = run_gw({"--version"}, s.dir);
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.lines, std::vector<std::string>{"glyphwain 1.0.0"});
    // An option without its "=", one with nothing after it, and --list without a file each lack
    // something needed, so they end in the usage text and status 2.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--face", "in.mac", "out"}, {"--face=", "in.mac", "out"}, {"--list"}}) {
        run_res r = run_gw(args, s.dir);
        EXPECT_EQ(r.lines, usage_lines()) << args[0];
        EXPECT_EQ(r.status, 2) << args[0];
    }
    EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"});
}

TEST(faces_cli, list_and_choose)
{
    scratch s;
    write_file(s / "two.rsrc", two_face_fork());
    write_file(s / "otto.ttf", good_font("OTTO"));
    run_res l = run_gw({"--list", "two.rsrc"}, s.dir);
    EXPECT_EQ(l.status, 0);
    ASSERT_EQ(l.lines.size(), 2u);
    // Only the start of the line is compared, up to the word "offset", so the test does not depend
    // on where the builder puts the font data. A version that is not text is listed as eight hex
    // digits.
    EXPECT_EQ(l.lines[0].rfind("1: dfont > sfnt id 129 'Second', offset ", 0), 0u) << l.lines[0];
    EXPECT_NE(l.lines[0].find("version 00010000"), std::string::npos);
    EXPECT_EQ(l.lines[1].rfind("2: dfont > sfnt id 128 'First', offset ", 0), 0u) << l.lines[1];
    EXPECT_NE(l.lines[1].find("version true"), std::string::npos);
    // Numbering starts at 1, so --face=0 is a number without a face and is not looked up as a
    // name. An OTTO font can be listed although converting it fails. An empty last means that the
    // closing line is not compared.
    struct {
        std::vector<std::string> args;
        std::string last;
        int status;
    } cases[] = {
        {{"two.rsrc", "out"}, "complete", 0},                 // the "true" face
        {{"--face=1", "two.rsrc", "out"}, "complete", 0},
        {{"--face=2", "two.rsrc", "out"}, "complete", 0},
        {{"--face=3", "two.rsrc", "out"}, "error : no face 3: the file has 2 faces", 1},
        {{"--face=0", "two.rsrc", "out"}, "error : no face 0: the file has 2 faces", 1},
        {{"--face=Gone", "two.rsrc", "out"},
         "error : no face named 'Gone': the file has 2 faces", 1},
        {{"otto.ttf", "out"}, "error : face 1 is not TrueType (version OTTO)", 1},
        {{"--list", "otto.ttf"}, "", 0},
    };
    for (const auto &c : cases) {
        // Each case gets its own directory with copies of the inputs, so an out.ttf found there
        // cannot be left over from an earlier case.
        scratch t;
        for (const char *f : {"two.rsrc", "otto.ttf"})
            write_file(t / f, read_file(s / f));
        run_res r = run_gw(c.args, t.dir);
        if (!c.last.empty()) {
            EXPECT_EQ(r.last(), c.last) << c.args[0];
        }
        EXPECT_EQ(r.status, c.status) << c.args[0];
        if (c.status) {
            EXPECT_FALSE(file_exists(t / "out.ttf")) << c.args[0];
        }
    }
}

TEST(faces_cli, damaged_containers_end_cleanly)
{
    // A 00 01 00 00 face, which the scan for "true" that follows a container
    // that does not check out cannot find.
    const bytes f = good_font(k_v1);
    bytes fork = make_fork({{"sfnt", 128, f}}).b;
    bytes map_out = fork;
    put32(map_out, 4, 0xFFFFFF00);   // map offset past the end
    fork_img looped = make_fork({{"sfnt", 128, f}});
    // The type list starts with a two-byte count, then four bytes of type and two of resource
    // count, which puts the first reference list offset at 2 + 4 + 2 = 8. That offset is counted
    // from the type list, so 0 points back at the list itself.
    put16(looped.b, looped.type_list + 8, 0);   // a reference list over the type list
    bytes mb = make_macbin("x", bytes{}, fork, 2);
    // Flipping all bits of the byte makes sure the stored value differs from the right one.
    mb[124] ^= 0xFF;   // CRC
    bytes ad_past = make_apple(true, {{2, 82, fork}});
    // The header takes 26 bytes, and an entry holds its ID and offset ahead of the length, hence
    // 26 + 8. The entry now claims 100 bytes more than the fork has.
    put32(ad_past, 26 + 8, uint32_t(fork.size() + 100));   // entry length past the end
    bytes ttc = make_ttc({f, f});
    // At four bytes for each font offset, the claimed count would need a table of 12 million
    // bytes, far more than the file holds.
    put32(ttc, 8, 3000000);   // numFonts in the millions
    std::string hqx = make_hqx("x", bytes{}, fork);
    const bytes hqx_cut = text_bytes(hqx.substr(0, hqx.size() / 2));
    const bytes hqx_crc = text_bytes(make_hqx("x", bytes{}, fork, 3));
    // The BinHex cases end on a line that says what is broken, while the other containers end on
    // the general one.
    struct {
        const char *what;
        bytes in;
        std::string last;
    } cases[] = {
        {"fork map outside", map_out, "error : file is not macttf"},
        {"type list loop", looped.b, "error : file is not macttf"},
        {"bad MacBinary CRC", mb, "error : file is not macttf"},
        {"AppleDouble entry past the end", ad_past, "error : file is not macttf"},
        {"TTC numFonts in the millions", ttc, "error : file is not macttf"},
        {"truncated BinHex", hqx_cut, "error : broken BinHex: cut short"},
        {"BinHex resource fork CRC", hqx_crc, "error : broken BinHex: resource fork CRC"},
    };
    // The outcome must not depend on the mode, so each input runs with and without -be. Only the
    // input may remain afterwards, which rules out partial output and temporary files alike.
    for (const auto &c : cases)
        for (bool be : {false, true}) {
            scratch s;
            write_file(s / "in", c.in);
            std::vector<std::string> args{"in", "out"};
            if (be)
                args.insert(args.begin(), "-be");
            run_res r = run_gw(args, s.dir);
            EXPECT_EQ(r.last(), c.last) << c.what;
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(s.files(), std::vector<std::string>{"in"}) << c.what;
        }
}
