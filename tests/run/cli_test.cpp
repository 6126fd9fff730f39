// The command line: options, operands, usage text and exit status.
#include <filesystem>
#include <gtest/gtest.h>
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// A font with one 8-pixel strike, so that a bitmap export shows in the files.
bytes be_font()
{
    bytes bloc, bdat;
    // The image belongs to glyph 3, the one that the cmap below gives to code 0x41.
    glyph_img a = img_of({"#.", ".#"}, 0, 2, 3, 3);
    make_bitmaps({{8, {{2, 5, 3, 3, {a}}}}}, bloc, bdat);
    std::vector<tbl> t = font_tables(cmap_run(0x41, 0x41, 3));
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

const std::vector<std::string> usage = {"error : glyphwain  ver.0.00",
                                        "usage:\tglyphwain [-be] macttf outputname"};
}

TEST(cli, usage_text_when_operands_are_missing)
{
    // "-in.mac" counts as an option because of its dash, which leaves "out" as the only operand.
    // The input file exists in each case, so the usage text can only come from the arguments.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"in.mac"}, {"-be", "in.mac"}, {"-in.mac", "out"},
             // --jobs needs a positive number, in the same token.
             {"--jobs", "in.mac", "out"}, {"--jobs=", "in.mac", "out"},
             {"--jobs=0", "in.mac", "out"}, {"--jobs=-2", "in.mac", "out"},
             {"--jobs=2x", "in.mac", "out"}, {"-be", "--jobs=", "in.mac", "out"}}) {
        scratch s;
        write_file(s / "in.mac", be_font());
        run_res r = run_gw(args, s.dir);
        EXPECT_EQ(r.lines, usage) << args.size();
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"});
    }
}

TEST(cli, options_and_operands)
{
    // Each run writes the font; -be adds "out_8" and --bdf adds "out_8.bdf", named after the
    // 8-pixel strike. After the first operand a dash has no special meaning: "-be" in second place
    // is the output name and no strike is exported. The long --jobs value does not fit in 64 bits
    // and must still be accepted.
    struct {
        const char *what;
        std::vector<std::string> args;
        std::vector<std::string> files;
    } cases[] = {
        {"no option", {"in.mac", "out"}, {"in.mac", "out.ttf"}},
        {"-be", {"-be", "in.mac", "out"}, {"in.mac", "out.ttf", "out_8"}},
        {"-be twice", {"-be", "-be", "in.mac", "out"}, {"in.mac", "out.ttf", "out_8"}},
        {"--bdf", {"--bdf", "in.mac", "out"}, {"in.mac", "out.ttf", "out_8.bdf"}},
        {"-be and --bdf", {"--bdf", "-be", "in.mac", "out"},
         {"in.mac", "out.ttf", "out_8", "out_8.bdf"}},
        {"unknown options are skipped", {"-x", "-", "-bex", "in.mac", "out"}, {"in.mac", "out.ttf"}},
        {"-BE is not -be", {"-BE", "in.mac", "out"}, {"in.mac", "out.ttf"}},
        {"a third operand is ignored", {"in.mac", "out", "more"}, {"in.mac", "out.ttf"}},
        {"options only ahead of the operands", {"in.mac", "-be", "out"}, {"-be.ttf", "in.mac"}},
        {"--jobs=1", {"--jobs=1", "-be", "in.mac", "out"}, {"in.mac", "out.ttf", "out_8"}},
        {"--jobs beyond the strikes and any sane count",
         {"-be", "--jobs=99999999999999999999", "in.mac", "out"}, {"in.mac", "out.ttf", "out_8"}},
    };
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac", be_font());
        run_res r = run_gw(c.args, s.dir);
        EXPECT_EQ(r.last(), "complete") << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        // The lists compare in sorted order, which is why "-be.ttf" stands ahead of "in.mac".
        EXPECT_EQ(s.files(), c.files) << c.what;
    }
}

TEST(cli, unusable_input)
{
    scratch s;
    std::filesystem::create_directory(s / "adir");
    // A missing file and a directory end on the same line. The status is 1, not the 2 of a usage
    // error, because the command line itself is complete.
    for (const char *in : {"missing.mac", "adir"}) {
        run_res r = run_gw({in, "out"}, s.dir);
        EXPECT_EQ(r.lines, std::vector<std::string>{"error : cannot open inp-file"}) << in;
        EXPECT_EQ(r.status, 1) << in;
    }
    EXPECT_EQ(s.files(), std::vector<std::string>{"adir"});
}

TEST(cli, paths_longer_than_any_fixed_buffer)
{
    scratch s;
    // Single names of 200 characters stay below the usual limit of 255 even with a suffix, while
    // three of them in a row bring the path above 600.
    std::string dir = s.dir + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    std::filesystem::create_directories(dir);
    write_file(dir + "/" + std::string(200, 'i'), be_font());
    std::string base = dir + "/" + std::string(200, 'o');
    run_res r = run_gw({"-be", dir + "/" + std::string(200, 'i'), base}, s.dir);
    EXPECT_EQ(r.last(), "complete");
    EXPECT_TRUE(file_exists(base + ".ttf"));
    EXPECT_TRUE(file_exists(base + "_8"));
}
