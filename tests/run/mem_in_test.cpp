// The command line on files in memory, as the web build runs it: the same
// status, lines, diagnostics and outputs as the program on the same files,
// the companion found among them by the file layer's rule.
#include "run/mem_in.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include "classic/family_kit.h"
#include "container/cont_kit.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// Cuts text into lines the way run_res.err holds them: a final newline adds no empty entry, so
// "a\n" gives one line and empty text none. A last line without a newline is kept, as substr
// clamps the huge count that npos gives.
std::vector<std::string> split(const std::string &s)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < s.size()) {
        const size_t nl = s.find('\n', at);
        out.push_back(s.substr(at, nl - at));
        at = nl == std::string::npos ? s.size() : nl + 1;
    }
    return out;
}
}

TEST(run_files, as_the_command_line_on_the_same_files)
{
    const bytes sample = read_file(GW_SOURCE_DIR "/samples/gwsample.mac");
    const bytes fam = make_apple(true, {{2, 82, make_fork(tiny_family("Tiny", 3, {0, 1})).b}});
    using files = std::vector<std::pair<std::string, bytes>>;
    struct {
        const char *what;
        files in;
        std::vector<std::string> opts;
        bool out;
    } cases[] = {
        {"sample", {{"gwsample.mac", sample}}, {"-be", "--bdf"}, true},
        {"empty suitcase, ._ companion first", {{"._Tiny", fam}, {"Tiny", {}}}, {"-be"}, true},
        {"__MACOSX above", {{"top/Fonts/Tiny", {}}, {"top/__MACOSX/Fonts/._Tiny", fam}}, {}, true},
        {"empty without companion", {{"Tiny", {}}}, {}, true},
        {"text", {{"notes.txt", text_bytes("not a font\n")}}, {}, true},
        {"list", {{"gwsample.mac", sample}}, {"--list"}, false},
        {"companion alone", {{"._Tiny", fam}}, {}, true},
        {"bad option", {{"gwsample.mac", sample}}, {"--face"}, true},
    };
    for (const auto &c : cases) {
        scratch s;
        mkdir((s / "top").c_str(), 0755);
        for (const char *d : {"top/Fonts", "top/__MACOSX", "top/__MACOSX/Fonts"})
            mkdir((s / d).c_str(), 0755);
        // mem_file is given a pointer into c.in, which outlives both runs.
        std::vector<mem_file> mf;
        std::vector<std::string> args = c.opts;
        for (const auto &[name, b] : c.in) {
            write_file(s / name, b);
            mf.push_back(mem_file{name, b.data(), b.size()});
        }
        // The operand is the first file whose path has no "._", so a case may list the companion
        // ahead of its input. With "companion alone" nothing is found, and the program gets "o" as
        // its sole operand.
        const auto inp = std::find_if(c.in.begin(), c.in.end(),
                                      [](const auto &f) { return f.first.find("._") == std::string::npos; });
        if (inp != c.in.end())
            args.push_back(inp->first);
        if (c.out)
            args.push_back("o");
        // Taken after the inputs are written and before the program runs, so that what is new
        // afterwards is its output alone.
        const std::vector<std::string> before = s.files();
        const run_res want = run_gw(args, s.dir);
        // run_files is not told which file is the input: it gets all of them, the options, and the
        // output name apart, null where the command line has none.
        const mem_run got = run_files(mf, c.opts, c.out ? "o" : nullptr);
        EXPECT_EQ(got.status, want.status) << c.what;
        EXPECT_EQ(got.lines, want.out) << c.what;
        EXPECT_EQ(split(got.diagnostics), want.err) << c.what;
        std::vector<std::string> made;
        for (const std::string &f : s.files())
            if (std::find(before.begin(), before.end(), f) == before.end())
                made.push_back(f);
        std::vector<std::string> names;
        for (const glyphwain::output &o : got.outputs) {
            names.push_back(o.name);
            EXPECT_EQ(o.bytes, read_file(s / o.name)) << c.what << " " << o.name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, made) << c.what;
        // Keeps two empty lists from passing as a match: a run with an output name that ends in
        // status 0 must have written something, and a --list or failed run nothing.
        EXPECT_EQ(made.empty(), !c.out || want.status != 0) << c.what;
    }
}
