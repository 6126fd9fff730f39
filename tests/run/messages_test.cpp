// What a mistaken command line tells the user: one diagnostic line each on
// standard error, while standard output and the exit status stay as they
// were before there were any diagnostics.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include "classic/classic_kit.h"
#include "container/cont_kit.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// One TrueType face with a single mapped character and no strikes, so a plain run converts it and
// -be finds no bloc table.
bytes plain_font()
{
    return make_sfnt(font_tables(cmap_run(0x41, 0x41, 3)));
}

// A suitcase of one classic 12-point font, whose only output is a bmf file.
bytes classic_fork()
{
    // The FOND entry {12, 0, 1024} points to the NFNT by its resource ID, so both 1024s must
    // change together. With no sfnt in the fork, a -be run goes straight to the bmf file, which
    // the read-only test relies on.
    nf_font f;
    f.first = f.last = 'A';
    f.ascent = 2;
    f.chars = {{'A', {"#.", ".#"}, 0, 3}};
    f.missing = {0, {"##", "##"}, 0, 3};
    return make_fork({{"FOND", 128, make_fond(128, {{12, 0, 1024}}), "Tiny"},
                      {"NFNT", 1024, make_nfnt(f)}})
        .b;
}

// Standard output of each kind of run, as the program wrote it before it
// had diagnostics.
const std::string ttf_lines =
    "open for output(ttf)\nOS/2\ncmap\ncopytbl[glyf]\nhead\ncopytbl[hhea]\ncopytbl[hmtx]\n"
    "copytbl[loca]\ncopytbl[maxp]\nname\ncopytbl[post]\ncreate table-index\nsum\nset MIME\n";
const std::string converted = ttf_lines + "complete\n";
const std::string usage =
    "error : glyphwain  ver.0.00\nusage:\tglyphwain [-be] macttf outputname\n";
const std::string no_input = "error : cannot open inp-file\n";
// The "open for output" line is printed before the open is tried, so it stands even when the open
// fails, and no table line follows it.
const std::string no_ttf = "open for output(ttf)\nerror : cannot open out-file(ttf)\n";

const char help_ref[] = "(see glyphwain --help)";

// out is compared as one whole string and err line by line, so an extra line on either stream
// fails the case. files must be in sorted order and include the three entries that check_cases
// puts there.
struct msg_case {
    const char *what;
    std::vector<std::string> args;
    std::string out;
    int status;
    std::vector<std::string> err;
    std::vector<std::string> files;   // in the folder afterwards
};

// Runs each case in a folder holding in.mac, an empty file empty.mac and an
// empty directory adir.
void check_cases(const std::vector<msg_case> &cases, unsigned alarm_s = 0)
{
    for (const msg_case &c : cases) {
        // A new folder for each case, so that no output of an earlier case shows up in the file
        // list of a later one.
        scratch s;
        write_file(s / "in.mac", plain_font());
        write_file(s / "empty.mac", {});
        std::filesystem::create_directory(s / "adir");
        run_res r = run_gw_as(c.args, s.dir, run_how{0, -1, alarm_s});
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(s.files(), c.files) << c.what;
    }
}

// Builds the diagnostic that goes with a usage error: see_help("--jobs=0", "N must be a positive
// number") gives "glyphwain: --jobs=0: N must be a positive number (see glyphwain --help)".
std::string see_help(const std::string &what, const std::string &reason)
{
    return "glyphwain: " + what + ": " + reason + " " + help_ref;
}
}

TEST(messages, mistaken_command_lines)
{
    // The folder when nothing was written: just what check_cases made.
    const std::vector<std::string> left = {"adir", "empty.mac", "in.mac"};
    const std::vector<std::string> ttf = {"adir", "empty.mac", "in.mac", "out.ttf"};
    // The status follows the kind of mistake: 0 when the argument is only skipped or ignored and
    // the font still converts, 1 when the run itself fails, 2 with the usage text when the command
    // line cannot be used. Options end at the first operand, so in "in.mac -be out" the output is
    // named -be and its file -be.ttf sorts ahead of adir. "--jobs in.mac" does not take the next
    // argument as its value. "-in.mac out" loses its input as an unknown option, which leaves out
    // as the only operand and outputname missing.
    check_cases({
        {"a missing file", {"missing.mac", "out"}, no_input, 1,
         {"glyphwain: missing.mac: No such file or directory"}, left},
        {"a directory as input", {"adir", "out"}, no_input, 1, {"glyphwain: adir: Is a directory"}, left},
        {"a device as input", {"/dev/null", "out"}, no_input, 1,
         {"glyphwain: /dev/null: not a regular file"}, left},
        {"an empty file without its fork", {"empty.mac", "out"}, "error : file is not macttf\n", 1,
         {"glyphwain: empty.mac: empty file; its fonts may have been in a resource fork that was "
          "lost in copying (looked for ._empty.mac, .AppleDouble/empty.mac and "
          "__MACOSX/\u2026/._empty.mac)"},
         left},
        {"-be on a face without strikes", {"-be", "in.mac", "out"},
         ttf_lines + "create bmf\nerror : not found table[bloc]\n", 1,
         {"glyphwain: out: no bitmap strikes; out.ttf holds the outlines"}, ttf},
        {"a misspelt option", {"--BE", "in.mac", "out"}, converted, 0,
         {"glyphwain: --BE: unknown option, skipped"}, ttf},
        {"unknown options, one line each", {"-x", "-", "in.mac", "out"}, converted, 0,
         {"glyphwain: -x: unknown option, skipped", "glyphwain: -: unknown option, skipped"}, ttf},
        {"an option after the operands", {"in.mac", "-be", "out"}, converted, 0,
         {"glyphwain: -be: taken as outputname (options go ahead of the operands)",
          "glyphwain: out: extra operand, ignored"},
         {"-be.ttf", "adir", "empty.mac", "in.mac"}},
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

TEST(messages, read_only_output_folder)
{
    scratch s;
    write_file(s / "in.mac", plain_font());
    write_file(s / "tiny.rsrc", classic_fork());
    // Readable by others whatever the umask, since the run may be made as another user; otherwise
    // the input would fail to open before any output is tried.
    chmod((s / "in.mac").c_str(), 0644);
    chmod((s / "tiny.rsrc").c_str(), 0644);
    // The folder can still be listed and entered, but no file can be created in it.
    chmod(s.dir.c_str(), 0555);
    // The superuser may write anywhere: the run drops to nobody.
    const int uid = geteuid() == 0 ? 65534 : -1;
    // A trial run first: if that user cannot even start the program here, the test is skipped
    // instead of failing for a reason that has nothing to do with output files. A uid of -1 keeps
    // the current user and needs no trial.
    if (uid >= 0 && run_gw_as({"--version"}, s.dir, run_how{0, uid, 0}).status != 0)
        GTEST_SKIP() << "cannot run the program as the unprivileged user " << uid;
    run_res r = run_gw_as({"in.mac", "out"}, s.dir, run_how{0, uid, 0});
    EXPECT_EQ(r.out, no_ttf);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::vector<std::string>{"glyphwain: out.ttf: Permission denied"});
    // The missing folder sub is met during path lookup, before any right to create a file matters,
    // so the reason differs from the one above.
    r = run_gw_as({"in.mac", "sub/out"}, s.dir, run_how{0, uid, 0});
    EXPECT_EQ(r.out, no_ttf);
    EXPECT_EQ(r.err, std::vector<std::string>{"glyphwain: sub/out.ttf: No such file or directory"});
    // This font has no outlines, so the first file opened is the bmf one and its own error message
    // is reached.
    r = run_gw_as({"-be", "tiny.rsrc", "out"}, s.dir, run_how{0, uid, 0});
    EXPECT_EQ(r.out, "create bmf\nopen for output(bmf-12pt)\nerror : cannot open out-file(bmf)\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::vector<std::string>{"glyphwain: out_12: Permission denied"});
    // The failed runs leave nothing behind, not even a partial or temporary file.
    EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "tiny.rsrc"}));
}

// A FIFO, a socket or a device is never opened for reading, as the input or
// as the companion beside an empty input: the open would wait for a writer.
TEST(messages, only_regular_files_are_read)
{
    struct {
        const char *what;
        std::string in;         // the input operand
        std::string special;    // made a FIFO
        std::string err;
    } cases[] = {
        {"a FIFO as input", "fifo", "fifo", "glyphwain: fifo: not a regular file"},
        {"a FIFO as ._name", "empty.mac", "._empty.mac", "glyphwain: ._empty.mac: not a regular file"},
        {"a FIFO as .AppleDouble/name", "empty.mac", ".AppleDouble/empty.mac",
         "glyphwain: .AppleDouble/empty.mac: not a regular file"},
        {"a FIFO beside an input in a folder", "d/empty.mac", "d/._empty.mac",
         "glyphwain: d/._empty.mac: not a regular file"},
    };
    for (const auto &c : cases) {
        scratch s;
        // mkfifo does not make parent folders, so both exist in every case, used or not.
        std::filesystem::create_directory(s / ".AppleDouble");
        std::filesystem::create_directory(s / "d");
        // Empty inputs send the program on to look for a companion; the .AppleDouble case gets
        // that far because no ._empty.mac exists there.
        write_file(s / "empty.mac", {});
        write_file(s / "d/empty.mac", {});
        ASSERT_EQ(mkfifo((s / c.special).c_str(), 0644), 0) << c.what;
        // Ten seconds stand for forever: a blocked open ends the run by SIGALRM.
        run_res r = run_gw_as({"-be", c.in, "out"}, s.dir, run_how{0, -1, 10});
        // A companion that exists but is not a regular file ends the run like an unreadable input.
        // It is not passed over as absent, which would give "file is not macttf" as for an empty
        // file without its fork.
        EXPECT_EQ(r.out, no_input) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, std::vector<std::string>{c.err}) << c.what;
        EXPECT_FALSE(file_exists(s / "out.ttf")) << c.what;
    }
    scratch s;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = s / "sock";
    // Strictly less, so that at least one zero byte of the cleared a remains after the copied path
    // and ends it.
    ASSERT_LT(path.size(), sizeof a.sun_path);
    path.copy(a.sun_path, path.size());
    // bind is what creates the socket's entry in the folder; nothing listens on it, as only the
    // kind of file matters here.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    run_res r = run_gw_as({"sock", "out"}, s.dir, run_how{0, -1, 10});
    close(fd);
    EXPECT_EQ(r.out, no_input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::vector<std::string>{"glyphwain: sock: not a regular file"});
}

TEST(messages, short_help_and_version)
{
    scratch s;
    const run_res help = run_gw({"--help"}, s.dir);
    const run_res ver = run_gw({"--version"}, s.dir);
    // The version text is checked against the build's GW_VERSION, while the help text serves only
    // as the reference for -h below.
    EXPECT_EQ(ver.out, "glyphwain " GW_VERSION "\n");
    // The pairs hold references to help and ver, which must outlive the loop. In the second row -h
    // wins over the option and operands around it: in.mac does not exist in this folder, yet the
    // status is 0 and there is no diagnostic.
    for (const auto &[args, want] : std::vector<std::pair<std::vector<std::string>, const run_res &>>{
             {{"-h"}, help}, {{"-be", "-h", "in.mac", "out"}, help}, {{"-V"}, ver}}) {
        run_res r = run_gw(args, s.dir);
        EXPECT_EQ(r.out, want.out) << args[0];
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, std::vector<std::string>{}) << args[0];
    }
    EXPECT_EQ(s.files(), std::vector<std::string>{});
}
