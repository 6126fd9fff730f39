// bmfview's command line: options, outputs and exit statuses.
#include "view_kit.h"
#include <gtest/gtest.h>

namespace
{
// One command line and its expected answer. An empty out or err is a demand that the stream stay
// empty, not a skipped check.
struct cli_case {
    const char *name;
    std::vector<std::string> args;
    int status;
    const char *out; // part of standard output ("" for none)
    const char *err; // part of standard error ("" for none)
};

// Status 2 stands for a bad command line, 1 for a file that can't be read or written, 0 for
// success. In bad_utf8, 0xC3 needs a continuation byte and "(" is none. The pictures text ends in
// U+20AC, which the font lacks, and must still succeed.
const cli_case cli_cases[] = {
    {"help", {"--help"}, 0, "Usage: bmfview", ""},
    {"version", {"--version"}, 0, "bmfview ", ""},
    {"no_file", {}, 2, "", "no FILE given"},
    {"two_files", {"out_8", "out_8"}, 2, "", "only one FILE"},
    {"unknown_option", {"--frobnicate", "out_8"}, 2, "", "unknown option"},
    {"missing_value", {"out_8", "--sheet"}, 2, "", "needs a value"},
    {"bad_scale", {"-z", "0", "out_8"}, 2, "", "--scale"},
    {"bad_codes", {"-g", "zz", "out_8"}, 2, "", "--glyphs"},
    {"bad_utf8", {"-t", "\xC3(", "-l", "l.png", "out_8"}, 2, "", "UTF-8"},
    {"no_such_file", {"nothing_here"}, 1, "", "nothing_here: No such file"},
    {"directory", {"."}, 1, "", "not a regular file"},
    {"header", {"out_8"}, 0, "hash slots: 2, 2 used", ""},
    {"glyph_text", {"-g", "U+0041", "out_8"}, 0, "U+0041 'A'  box x 0..2 y -2..-1", ""},
    {"range_text", {"-g", "41-42", "out_8"}, 0, "U+0042 'B'", ""},
    {"quiet", {"-q", "out_8"}, 0, "", ""},
    {"pictures",
     {"-s", "s.png", "-l", "l.png", "-t", "AB\xE2\x82\xAC", "out_8"},
     0,
     "check:      ok",
     ""},
    {"unwritable_png",
     {"-s", "no/dir/s.png", "out_8"},
     1,
     "check:      ok",
     "cannot write no/dir/s.png"},
};

void PrintTo(const cli_case &c, std::ostream *os)
{
    *os << c.name;
}

class bmfview_cli : public testing::TestWithParam<cli_case>
{
};

TEST_P(bmfview_cli, answers)
{
    scratch s;
    // Three pixels wide and two high with bearings 0 and 2, hence the box x 0..2 y -2..-1 that
    // glyph_text expects.
    const glyph_img a = img_of({".#.", "#.#"}, 0, 2, 4, 8);
    // Two codes give the two used hash slots in the header case.
    write_file(s / "in.mac", font_of(cmap_run(0x41, 0x42, 3), {{8, {{2, 5, 3, 4, {a, a}}}}}));
    ASSERT_EQ(run_gw({"-be", "in.mac", "out"}, s.dir).last(), "complete");
    const cli_case &c = GetParam();
    view_res r = run_view(c.args, s);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.out) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    } else {
        EXPECT_EQ(r.out, "");
    }
    if (*c.err) {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    // Picks out the pictures case; unwritable_png also starts with -s but exits with 1. Another
    // successful case starting with -s must write both these names.
    if (c.args.size() > 2 && c.args[0] == "-s" && c.status == 0) {
        EXPECT_TRUE(file_exists(s / "s.png") && file_exists(s / "l.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, bmfview_cli, testing::ValuesIn(cli_cases),
                         [](const auto &i) { return std::string(i.param.name); });
} // namespace
