// What the file sink guarantees the command line: the input is never an
// output, a failed or interrupted run leaves no trace and every earlier
// output as it was.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// A font with one 8-pixel strike of glyphs, each code mapped twice by
// overlapping ranges: `codes` codes then warn of a full hash table, a line
// each, in their strike.
bytes be_font(uint16_t codes = 1)
{
    glyph_img a = img_of({"#.", ".#"}, 0, 2, 3, 3);
    const index_sub run{2, 5, 3, uint16_t(3 + codes - 1), std::vector<glyph_img>(codes, a)};
    bytes bloc, bdat;
    make_bitmaps({{8, codes > 1 ? std::vector<index_sub>{run, run} : std::vector<index_sub>{run}}},
                 bloc, bdat);
    std::vector<tbl> t = font_tables(cmap_run(0x100, uint16_t(0x100 + codes - 1), 3));
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

std::map<std::string, bytes> snapshot(const scratch &s)
{
    std::map<std::string, bytes> m;
    for (const std::string &f : s.files())
        m[f] = std::filesystem::is_regular_file(s / f) && !std::filesystem::is_symlink(s / f)
                   ? read_file(s / f)
                   : bytes{};
    return m;
}
}

TEST(input_rule, no_output_replaces_the_input)
{
    struct {
        const char *what;
        std::vector<std::string> args;   // "@" stands for the scratch folder
        std::string last, named;         // the error line, and the output it names
    } cases[] = {
        {"the same name", {"Font.ttf", "Font"}, "error : out-file(ttf) is the inp-file", "Font.ttf"},
        {"spelt with ./", {"./Font.ttf", "./sub/../Font"}, "error : out-file(ttf) is the inp-file",
         "./sub/../Font.ttf"},
        {"an absolute path", {"Font.ttf", "@/Font"}, "error : out-file(ttf) is the inp-file",
         "@/Font.ttf"},
        {"a symlink to it", {"Font.ttf", "soft"}, "error : out-file(ttf) is the inp-file",
         "soft.ttf"},
        {"read through a symlink", {"soft.ttf", "Font"}, "error : out-file(ttf) is the inp-file",
         "Font.ttf"},
        {"a hard link to it", {"-be", "Font.ttf", "hard"}, "error : out-file(ttf) is the inp-file",
         "hard.ttf"},
        // A strike file, once the TrueType file is written under its
        // temporary name: neither is kept.
        {"a strike file", {"-be", "--jobs=1", "out_8", "out"},
         "error : out-file(bmf) is the inp-file", "out_8"},
        {"a strike file, on threads", {"-be", "--jobs=4", "out_8", "out"},
         "error : out-file(bmf) is the inp-file", "out_8"},
        // An empty input stands for its AppleDouble companion.
        {"the companion read", {"Empty.ttf", "._Empty"}, "error : out-file(ttf) is the inp-file",
         "._Empty.ttf"},
    };
    for (const auto &c : cases) {
        scratch s;
        const bytes font = be_font();
        write_file(s / "Font.ttf", font);
        write_file(s / "out_8", font);
        write_file(s / "Empty.ttf", {});
        write_file(s / "._Empty.ttf", font);
        std::filesystem::create_directory(s / "sub");
        std::filesystem::create_symlink("Font.ttf", s / "soft.ttf");
        std::filesystem::create_hard_link(s / "Font.ttf", s / "hard.ttf");
        const auto before = snapshot(s);
        std::vector<std::string> args;
        for (std::string a : c.args)
            args.push_back(a[0] == '@' ? s.dir + a.substr(1) : a);
        std::string named = c.named[0] == '@' ? s.dir + c.named.substr(1) : c.named;
        run_res r = run_gw(args, s.dir);
        EXPECT_EQ(r.last(), c.last) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, std::vector<std::string>{"glyphwain: " + named + ": is the input file, not overwritten"})
            << c.what;
        EXPECT_EQ(snapshot(s), before) << c.what;
    }
}

TEST(input_rule, other_names_are_written)
{
    // The same font under another name converts; so does an output that
    // replaces a file that is not the input.
    scratch s;
    write_file(s / "Font.ttf", be_font());
    write_file(s / "out.ttf", {'o', 'l', 'd'});
    run_res r = run_gw({"-be", "Font.ttf", "out"}, s.dir);
    EXPECT_EQ(r.last(), "complete");
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(s.files(), (std::vector<std::string>{"Font.ttf", "out.ttf", "out_8"}));
    EXPECT_EQ(read_file(s / "out.ttf").size() % 4, 0u);
}

TEST(interrupted_run, a_signal_leaves_no_temporary_file)
{
    // The strike's lines fill the pipe, which is never read: the run stops
    // in mid-export, its TrueType file and strike file under temporary
    // names, until the signal comes.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) {
        scratch s;
        write_file(s / "in.mac", be_font(4096));
        write_file(s / "out.ttf", {'o', 'l', 'd'});
        int fd[2];
        ASSERT_EQ(pipe(fd), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fd[1], 1);
            close(fd[0]);
            close(fd[1]);
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (chdir(s.dir.c_str()) != 0)
                _exit(127);
            execl(GW_BIN, GW_BIN, "-be", "--jobs=1", "in.mac", "out", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fd[1]);
        // Both temporary files there, and the process stopped.
        auto temps = [&] {
            size_t n = 0;
            for (const std::string &f : s.files())
                n += f.find(".tmp") != std::string::npos;
            return n;
        };
        for (int i = 0; i < 1000 && temps() < 2; i++)
            usleep(10000);
        EXPECT_EQ(temps(), 2u) << sig;
        usleep(50000);
        kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        close(fd[0]);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig << " " << st;
        EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf"})) << sig;
        EXPECT_EQ(read_file(s / "out.ttf"), (bytes{'o', 'l', 'd'})) << sig;
    }
}

TEST(failed_run, a_full_disk_leaves_earlier_outputs)
{
    // A file system too small for the strike file: the run fails after its
    // TrueType file is written, and the outputs of an earlier run stay.
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs takes root";
    scratch s;
    const std::string disk = s / "disk";
    std::filesystem::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    {
        const bytes font = be_font(4096);
        write_file(disk + "/in.mac", font);
        write_file(disk + "/out.ttf", {'t', 't', 'f'});
        write_file(disk + "/out_8", {'8'});
        run_res r = run_gw({"-be", "in.mac", "out"}, disk);
        EXPECT_EQ(r.last(), "error : cannot write out-file(bmf)");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.has("open for output(bmf-8pt)"));
        std::vector<std::string> left;
        for (const auto &e : std::filesystem::directory_iterator(disk))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"in.mac", "out.ttf", "out_8"}));
        EXPECT_EQ(read_file(disk + "/out.ttf"), (bytes{'t', 't', 'f'}));
        EXPECT_EQ(read_file(disk + "/out_8"), (bytes{'8'}));
        EXPECT_EQ(read_file(disk + "/in.mac"), font);
    }
    umount(disk.c_str());
}
