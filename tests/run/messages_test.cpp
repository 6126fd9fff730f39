// What a mistaken command line tells the user: one diagnostic line each on
// standard error, while standard output and the exit status stay as they
// were before there were any diagnostics.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
bytes plain_font()
{
    return make_sfnt(font_tables(cmap_run(0x41, 0x41, 3)));
}

// Standard output of each kind of run, as the program wrote it before it
// had diagnostics.
const std::string converted =
    "open for output(ttf)\nOS/2\ncmap\ncopytbl[glyf]\nhead\ncopytbl[hhea]\ncopytbl[hmtx]\n"
    "copytbl[loca]\ncopytbl[maxp]\nname\ncopytbl[post]\ncreate table-index\nsum\nset MIME\n"
    "complete\n";
const std::string usage =
    "error : glyphwain  ver.0.00\nusage:\tglyphwain [-be] macttf outputname\n";
const std::string no_input = "error : cannot open inp-file\n";
const std::string no_ttf = "open for output(ttf)\nerror : cannot open out-file(ttf)\n";

const char help_ref[] = "(see glyphwain --help)";

struct msg_case {
    const char *what;
    std::vector<std::string> args;
    std::string out;
    int status;
    std::vector<std::string> err;
    std::vector<std::string> files;   // in the folder afterwards
};

// Runs each case in a folder holding in.mac and an empty directory adir.
void check_cases(const std::vector<msg_case> &cases, unsigned alarm_s = 0)
{
    for (const msg_case &c : cases) {
        scratch s;
        write_file(s / "in.mac", plain_font());
        std::filesystem::create_directory(s / "adir");
        run_res r = run_gw_as(c.args, s.dir, run_how{0, -1, alarm_s});
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(s.files(), c.files) << c.what;
    }
}

std::string see_help(const std::string &what, const std::string &reason)
{
    return "glyphwain: " + what + ": " + reason + " " + help_ref;
}
}

TEST(messages, mistaken_command_lines)
{
    const std::vector<std::string> left = {"adir", "in.mac"};
    const std::vector<std::string> ttf = {"adir", "in.mac", "out.ttf"};
    check_cases({
        {"a missing file", {"missing.mac", "out"}, no_input, 1,
         {"glyphwain: missing.mac: No such file or directory"}, left},
        {"a directory as input", {"adir", "out"}, no_input, 1, {"glyphwain: adir: Is a directory"}, left},
        {"a device as input", {"/dev/null", "out"}, no_input, 1,
         {"glyphwain: /dev/null: not a regular file"}, left},
        {"a misspelt option", {"--BE", "in.mac", "out"}, converted, 0,
         {"glyphwain: --BE: unknown option, skipped"}, ttf},
        {"unknown options, one line each", {"-x", "-", "in.mac", "out"}, converted, 0,
         {"glyphwain: -x: unknown option, skipped", "glyphwain: -: unknown option, skipped"}, ttf},
        {"an option after the operands", {"in.mac", "-be", "out"}, converted, 0,
         {"glyphwain: -be: taken as outputname (options go ahead of the operands)",
          "glyphwain: out: extra operand, ignored"},
         {"-be.ttf", "adir", "in.mac"}},
        {"three operands", {"in.mac", "out", "more"}, converted, 0,
         {"glyphwain: more: extra operand, ignored"}, ttf},
        {"four operands", {"in.mac", "out", "more", "most"}, converted, 0,
         {"glyphwain: more: extra operand, ignored", "glyphwain: most: extra operand, ignored"}, ttf},
        {"--jobs=abc", {"--jobs=abc", "in.mac", "out"}, usage, 2,
         {see_help("--jobs=abc", "N must be a positive number")}, left},
        {"--jobs=0", {"-be", "--jobs=0", "in.mac", "out"}, usage, 2,
         {see_help("--jobs=0", "N must be a positive number")}, left},
        {"--jobs without its value", {"--jobs", "in.mac", "out"}, usage, 2,
         {see_help("--jobs", "needs a value, as in --jobs=N")}, left},
        {"--face= without its value", {"--face=", "in.mac", "out"}, usage, 2,
         {see_help("--face=", "needs a value, as in --face=N")}, left},
        {"no operands", {}, usage, 2, {see_help("macttf and outputname", "missing operands")}, left},
        {"options but no operands", {"-be"}, usage, 2,
         {see_help("macttf and outputname", "missing operands")}, left},
        {"one operand", {"in.mac"}, usage, 2, {see_help("outputname", "missing operand")}, left},
        {"--list without an operand", {"--list"}, usage, 2, {see_help("macttf", "missing operand")}, left},
        {"a skipped option, then too few operands", {"-in.mac", "out"}, usage, 2,
         {"glyphwain: -in.mac: unknown option, skipped", see_help("outputname", "missing operand")},
         left},
    });
}
