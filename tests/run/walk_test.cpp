// The inputs of --into: folders walked in name order, companions read for
// their main file and no inputs of their own, orphans taken, the output
// folder and links to folders passed by.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "run/walk.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// Files to make under the scratch folder ("d/" ends a folder's name, "@x"
// makes a symbolic link to x), and the inputs walking args gives, as
// (path, rel); "@" stands for the scratch folder in both.
struct walk_case {
    const char *what;
    // Entries are made in the order listed, so what a link points to can be there before the link.
    // An argument need not be among them: "@/none" names a file that is left missing on purpose.
    std::vector<std::string> make, args;
    // The order counts, since the lists are compared element by element.
    std::vector<std::pair<std::string, std::string>> want;
    // The output folder handed to the walk, in the "@" form. When it is empty no folder is made
    // and the walk gets an empty string.
    std::string skip = {};
};

// Only a leading "@" is replaced: with the scratch folder at /tmp/a, "@/F/X" becomes /tmp/a/F/X. A
// path that starts otherwise comes back unchanged.
std::string at(const scratch &s, const std::string &p)
{
    return p[0] == '@' ? s.dir + p.substr(1) : p;
}
}

TEST(into_walk, inputs_in_name_order_without_companions)
{
    // Order is by name within a folder, not by whole path. In the first case "a/Y" comes before "a
    // b/c" because the name "a" sorts before "a b", while comparing whole paths would put the
    // space (0x20) before the slash (0x2F) and turn them round. "B" leads because capitals are
    // lower bytes.
    const walk_case cases[] = {
        {"nested folders in byte order, files and folders by name",
         {"F/b", "F/a/z", "F/a/Y", "F/B", "F/a b/c"},
         {"@/F"},
         {{"@/F/B", "B"}, {"@/F/a/Y", "a/Y"}, {"@/F/a/z", "a/z"}, {"@/F/a b/c", "a b/c"},
          {"@/F/b", "b"}}},
        {"._X beside X is its companion; an orphan ._Y is an input",
         {"F/X", "F/._X", "F/._Y", "F/._"},
         {"@/F"},
         {{"@/F/._", "._"}, {"@/F/._Y", "._Y"}, {"@/F/X", "X"}}},
        {".AppleDouble/X beside X, and .Parent for the folder",
         {"F/X", "F/.AppleDouble/X", "F/.AppleDouble/.Parent", "F/.AppleDouble/Z"},
         {"@/F"},
         {{"@/F/.AppleDouble/Z", ".AppleDouble/Z"}, {"@/F/X", "X"}}},
        {"__MACOSX/P/._X of P/X at the top of the tree",
         {"F/Mac/X", "F/__MACOSX/Mac/._X", "F/__MACOSX/Mac/._Gone", "F/__MACOSX/._Mac"},
         {"@/F"},
         {{"@/F/Mac/X", "Mac/X"}, {"@/F/__MACOSX/Mac/._Gone", "__MACOSX/Mac/._Gone"}}},
        {"the output folder inside the input is not walked; the argument itself is",
         {"F/X", "F/out/F-X.ttf"},
         {"@/F"},
         {{"@/F/X", "X"}},
         "@/F/out"},
        {"a link to a folder is not walked, a link to a file is an input",
         {"F/X", "G/Y", "F/g@../G", "F/x@X"},
         {"@/F"},
         {{"@/F/X", "X"}, {"@/F/x", "x"}}},
        {"file arguments: their base names, a companion named skipped, a missing file kept",
         {"F/X", "F/._X", "G/Y/"},
         {"@/F/X", "@/F/._X", "@/none", "@/G/Y/"},
         {{"@/F/X", "X"}, {"@/none", "none"}}},
        {"an argument with a slash behind it",
         {"F/X"},
         {"@/F/"},
         {{"@/F/X", "X"}}},
    };
    for (const walk_case &c : cases) {
        scratch s;
        for (const std::string &m : c.make) {
            // Without an "@" this is npos, and the substr below then takes the whole name.
            const size_t link = m.find('@');
            const std::string p = s / m.substr(0, link);
            std::filesystem::create_directories(std::filesystem::path(p).parent_path());
            // The target is stored as written, so it is resolved from the link's own folder:
            // "F/g@../G" leads to G beside F, and "F/x@X" to F/X.
            if (link != std::string::npos)
                std::filesystem::create_symlink(m.substr(link + 1), p);
            else if (m.back() == '/')
                std::filesystem::create_directories(p);
            else
                write_file(p, {'x'});
        }
        // The folder may already be there from the make list, which create_directories accepts.
        if (!c.skip.empty())
            std::filesystem::create_directories(at(s, c.skip));
        std::vector<std::string> args;
        for (const std::string &a : c.args)
            args.push_back(at(s, a));
        walk_out w;
        logbuf log;
        walk_inputs(args, c.skip.empty() ? "" : at(s, c.skip), w, log);
        std::vector<std::pair<std::string, std::string>> got, want;
        for (const walk_file &f : w.files)
            got.emplace_back(f.path, f.rel);
        for (const auto &[p, r] : c.want)
            want.emplace_back(at(s, p), r);
        // Both lists hold full scratch paths by now, so a wrong path, a wrong relative name, an
        // extra input or a changed order fails here.
        EXPECT_EQ(got, want) << c.what;
        // Companions are guarded as well as inputs.
        struct stat st;
        for (const std::string &m : c.make) {
            // The entry is looked up by device and inode, the key that seen uses, so the check
            // does not depend on how a path is spelled.
            if (m.find("._X") != std::string::npos && stat((s / m).c_str(), &st) == 0) {
                EXPECT_TRUE(w.seen.count({st.st_dev, st.st_ino})) << c.what << " " << m;
            }
        }
    }
}

TEST(into_walk, special_files_and_loops_are_passed_over_with_a_line)
{
    scratch s;
    std::filesystem::create_directories(s / "F");
    // A fifo without a writer would block a plain open for reading, so a walk that opened it could
    // hang here.
    ASSERT_EQ(mkfifo((s / "F/fifo").c_str(), 0600), 0);
    write_file(s / "F/X", {'x'});
    walk_out w;
    logbuf log;
    walk_inputs({s / "F"}, "", w, log);
    // Fatal on a mismatch, because the next line indexes the first file.
    ASSERT_EQ(w.files.size(), 1u);
    EXPECT_EQ(w.files[0].rel, "X");
    // The whole error text is compared, so the regular file beside the fifo must not add a line of
    // its own.
    EXPECT_EQ(log.err_text, "glyphwain: " + s / "F/fifo" + ": not a regular file, passed over\n");
}

// The input "in" is not created in any case, so the expected line has to come from checking the
// arguments and not from failing to open a file. The run must end with status 2, print that one
// line and leave no files behind.
TEST(into_cli, usage_mistakes)
{
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--into=out"}, "glyphwain: INPUT: missing operand (see glyphwain --help)"},
        {{"--into"}, "glyphwain: --into: needs a value, as in --into=DIR (see glyphwain --help)"},
        {{"--into=out", "--face=1", "in"}, "glyphwain: --face and --into: one or the other (see glyphwain --help)"},
        {{"--into=out", "--list", "in"}, "glyphwain: --list and --into: one or the other (see glyphwain --help)"},
        {{"--quiet", "in", "out"}, "glyphwain: --quiet: only with --into (see glyphwain --help)"},
        {{"--report=r.json", "in", "out"}, "glyphwain: --report: only with --into (see glyphwain --help)"},
    };
    for (const auto &c : cases) {
        scratch s;
        run_res r = run_gw(c.args, s.dir);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, std::vector<std::string>{c.err});
        EXPECT_EQ(s.files(), std::vector<std::string>{}) << c.err;
    }
}
