// --all-faces: the names each face's outputs get, a face that fails amid
// others, the hint of -be on a face without strikes, and the resource fork
// a Mac zip leaves in __MACOSX above the unzipped file.
#include <glyphwain/convert.h>
#include <gtest/gtest.h>
#include <cctype>
#include <set>
#include <sys/stat.h>
#include "classic/family_kit.h"
#include "container/cont_kit.h"
#include "support/font_kit.h"
#include "support/run_bin.h"
#include "base/count.h"

namespace {
// A face with Macintosh English names (family, style, PostScript; an empty
// string leaves the record out; Mac Roman bytes) and, when asked, one 8-pixel strike.
bytes named_font(const std::string &family, const std::string &style, const std::string &ps,
                 bool strikes = false, const std::string &version = "true", uint16_t g0 = 3)
{
    std::vector<name_ent> recs;
    // Name IDs 1, 2 and 6 are family, style and PostScript name. An empty string adds no record at
    // all, which is different from a record with an empty string.
    for (const auto &[nid, s] : {std::pair{1, family}, {2, style}, {6, ps}})
        if (!s.empty())
            recs.push_back({1, 0, 0, uint16_t(nid), s});
    // g0 goes into the cmap, so faces given different values differ in their mapping as well as in
    // their names.
    std::vector<tbl> t = font_tables(cmap_run(0x41, 0x42, g0));
    for (tbl &x : t)
        if (x.tag == "name")
            x.data = name_tbl(recs);
    if (strikes) {
        bytes bloc, bdat;
        // The strike holds one image, for glyph 3, which is the default g0.
        make_bitmaps({{8, {{2, 5, 3, 3, {img_of({"#.", ".#"}, 0, 2, 3, 3)}}}}}, bloc, bdat);
        t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    }
    return make_sfnt(t, version);
}

bytes fork_of(const std::vector<bytes> &faces)
{
    std::vector<rsrc> rs;
    // IDs rise from 128 in the order of the vector, so data order and ID order agree and face n of
    // the file is faces[n - 1].
    for (size_t i = 0; i < faces.size(); i++)
        rs.push_back({"sfnt", int16_t(128 + i), faces[i]});
    return make_fork(rs).b;
}

// The "face N: name" lines that begin each face.
std::vector<std::string> face_lines(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.rfind("face ", 0) == 0 && l.size() > 5 && std::isdigit(uint8_t(l[5])) &&
            l.find(": no bitmap strikes") == std::string::npos)
            out.push_back(l.substr(l.find(": ") + 2));
    return out;
}

const std::vector<std::string> usage = {"error : glyphwain  ver.0.00",
                                        "usage:\tglyphwain [-be] macttf outputname"};
}

TEST(all_faces, names_failures_and_the_same_bytes_as_one_face)
{
    scratch s;
    write_file(s / "in.rsrc",
               fork_of({named_font("Times", "Roman", "Times-Roman"),
                        named_font("Times", "Bold Italic", "", false, "true", 4),
                        named_font("Other", "Plain", "Times-Roman", false, "true", 5),
                        named_font("X", "Y", "T\x95mes/x y:\x01", false, "true", 6),
                        named_font("", "", "", false, "true", 7),
                        named_font("Times", "Roman", "Times-Roman-2", false, "true", 8),
                        named_font("Otto", "Plain", "Otto", false, "OTTO")}));
    run_res r = run_gw({"--all-faces", "in.rsrc", "out"}, s.dir);
    EXPECT_EQ(r.status, 1);
    // Face 2 has no PostScript name and falls back to family and style. Face 3 repeats the name of
    // face 1 and gets "-2", which is the very name face 6 brings along, so that one becomes
    // "Times-Roman-2-2". In face 4 the byte 0x95, the slash, the space, the colon and the control
    // byte each turn into an underscore. Face 5 has no names and is called by its number.
    const std::vector<std::string> names = {"Times-Roman", "Times-Bold_Italic", "Times-Roman-2",
                                            "T_mes_x_y__",  "face5", "Times-Roman-2-2", "Otto"};
    std::vector<std::string> faces, want = {"in.rsrc"};
    for (const std::string &l : r.lines)
        if (l.rfind("face ", 0) == 0)
            faces.push_back(l);
    ASSERT_EQ(faces.size(), names.size());
    for (size_t i = 0; i < names.size(); i++) {
        EXPECT_EQ(faces[i], "face " + std::to_string(i + 1) + ": " + names[i]);
        // The last face, Otto, has its "face" line like the others but is refused, so no file is
        // expected for it.
        if (i + 1 < names.size())
            want.push_back("out-" + names[i] + ".ttf");
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(s.files(), want);
    // The three lines read from the end need at least three lines to exist, or the unsigned
    // subtraction would wrap.
    ASSERT_GE(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[r.lines.size() - 3], "face 7: Otto");
    EXPECT_EQ(r.lines[r.lines.size() - 2], "error : face 7 is not TrueType (version OTTO)");
    EXPECT_EQ(r.last(), "error : 1 of 7 faces failed");
    // Each face's file is the one its own run writes, and its lines are that run's.
    size_t at = 0;
    // A single run prints its lines and then "complete"; here the same lines follow a "face" line
    // and have no "complete". Both blocks are therefore equally long: a single run of 4 lines
    // matches one header and 3 lines, so "at" moves on by 4 to reach the next header.
    for (size_t i = 0; i + 1 < names.size(); i++) {
        scratch t;
        write_file(t / "in.rsrc", read_file(s / "in.rsrc"));
        // The face is picked by number because two of them share the PostScript name Times-Roman.
        run_res one = run_gw({"--face=" + std::to_string(i + 1), "in.rsrc", "one"}, t.dir);
        ASSERT_EQ(one.last(), "complete");
        EXPECT_EQ(read_file(t / "one.ttf"), read_file(s / ("out-" + names[i] + ".ttf"))) << names[i];
        ASSERT_EQ(r.lines[at], faces[i]);
        const std::vector<std::string> mine(r.lines.begin() + long(at) + 1,
                                            r.lines.begin() + long(at + one.lines.size()));
        EXPECT_EQ(mine, std::vector<std::string>(one.lines.begin(), one.lines.end() - 1));
        at += one.lines.size();
    }
}

TEST(all_faces, every_face_done_is_complete_and_face_with_it_is_a_usage_error)
{
    scratch s;
    write_file(s / "in.rsrc", fork_of({named_font("A", "B", "Aa"), named_font("C", "D", "Cc")}));
    run_res r = run_gw({"--all-faces", "in.rsrc", "o"}, s.dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.last(), "complete");
    EXPECT_EQ(s.files(), (std::vector<std::string>{"in.rsrc", "o-Aa.ttf", "o-Cc.ttf"}));
    // Both orders of the two options are tried, since neither may win over the other. The usage
    // text goes to the normal output and the reason to the error output.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--face=1", "--all-faces", "in.rsrc", "x"}, {"--all-faces", "--face=Aa", "in.rsrc", "x"}}) {
        run_res u = run_gw(args, s.dir);
        EXPECT_EQ(u.status, 2);
        EXPECT_EQ(u.lines, usage);
        EXPECT_EQ(u.err, std::vector<std::string>{
                             "glyphwain: --face and --all-faces: one or the other (see glyphwain --help)"});
    }
    // Round brackets make this 300 bytes of value 7; braces would make a two-byte file.
    write_file(s / "junk", bytes(300, 7));
    run_res j = run_gw({"--all-faces", "junk", "o"}, s.dir);
    EXPECT_EQ(j.lines, std::vector<std::string>{"error : file is not macttf"});
    EXPECT_EQ(j.status, 1);
    // With the junk file gone, the count at the end can be exact: the input and the two fonts of
    // the first run. The refused runs and the help text must have added nothing.
    std::remove((s / "junk").c_str());
    run_res h = run_gw({"--help"}, s.dir);
    EXPECT_TRUE(std::any_of(h.lines.begin(), h.lines.end(),
                            [](const std::string &l) { return l.find("--all-faces") != std::string::npos; }));
    EXPECT_EQ(s.files().size(), 3u);
}

// -be or --bdf on a face without strikes: a run of that face fails, naming
// the faces that have bitmaps, but keeps the .ttf a plain run writes; under
// --all-faces the face is done with its .ttf.
TEST(all_faces, be_on_a_face_without_strikes_keeps_its_ttf)
{
    scratch s;
    write_file(s / "mixed.rsrc", fork_of({named_font("A", "B", "Plain"), named_font("A", "C", "Bits", true),
                                          named_font("A", "D", "More", true)}));
    write_file(s / "one.rsrc", fork_of({named_font("A", "B", "Plain"), named_font("A", "C", "Bits", true)}));
    write_file(s / "none.rsrc", fork_of({named_font("A", "B", "P"), named_font("A", "C", "Q")}));
    const std::string kept = "glyphwain: o: no bitmap strikes; o.ttf holds the outlines";
    struct {
        std::vector<std::string> args;
        std::string last;
        std::vector<std::string> err, files;
        std::string plain;   // the output that is face 1's plain .ttf, if any
    } cases[] = {
        {{"-be", "mixed.rsrc", "o"}, "error : not found table[bloc] (faces 2, 3 of the file have bitmaps)",
         {kept}, {"o.ttf"}, "o.ttf"},
        {{"--bdf", "mixed.rsrc", "o"}, "error : not found table[bloc] (faces 2, 3 of the file have bitmaps)",
         {kept}, {"o.ttf"}, "o.ttf"},
        {{"-be", "--face=3", "mixed.rsrc", "o"}, "complete", {}, {"o.ttf", "o_8"}, ""},
        {{"-be", "one.rsrc", "o"}, "error : not found table[bloc] (face 2 of the file has bitmaps)", {kept},
         {"o.ttf"}, "o.ttf"},
        {{"-be", "--jobs=1", "none.rsrc", "o"}, "error : not found table[bloc]", {kept}, {"o.ttf"}, "o.ttf"},
        {{"-be", "--bdf", "--all-faces", "mixed.rsrc", "o"}, "complete", {},
         {"o-Bits.ttf", "o-Bits_8", "o-Bits_8.bdf", "o-More.ttf", "o-More_8", "o-More_8.bdf",
          "o-Plain.ttf"},
         "o-Plain.ttf"},
    };
    for (const auto &c : cases) {
        scratch t;
        const std::string in = c.args[c.args.size() - 2];
        write_file(t / in, read_file(s / in));
        run_res r = run_gw(c.args, t.dir);
        EXPECT_EQ(r.last(), c.last) << c.args[1];
        EXPECT_EQ(r.status, c.last == "complete" ? 0 : 1) << c.args[1];
        EXPECT_EQ(r.err, c.err) << c.args[1];
        std::vector<std::string> want = c.files;
        want.push_back(in);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(t.files(), want) << c.args[1];
        if (c.plain.empty())
            continue;
        ASSERT_EQ(run_gw({"--face=1", in, "plain"}, t.dir).status, 0);
        EXPECT_EQ(read_file(t / c.plain), read_file(t / "plain.ttf")) << c.args[1];
    }
    run_res r = run_gw({"-be", "--all-faces", "mixed.rsrc", "o"}, s.dir);
    const auto f2 = std::find(r.lines.begin(), r.lines.end(), "face 2: Bits");
    ASSERT_NE(f2, r.lines.end());
    EXPECT_EQ(f2[-1], "face 1: no bitmap strikes, .ttf only");
}

// The tree an unzipped Mac zip leaves: the data file empty, its fork in
// __MACOSX/<its path>/._name under the top folder.
TEST(all_faces, fork_in_macosx_above_the_input)
{
    // Entry ID 2 of an AppleDouble file is the resource fork. The two forks differ in their
    // PostScript names, so the name of the output tells which one was read.
    const bytes near = make_apple(true, {{2, 82, fork_of({named_font("N", "N", "Near")})}});
    const bytes far = make_apple(true, {{2, 82, fork_of({named_font("F", "F", "Far")})}});
    // The string want is the PostScript name expected in the output, or empty when no fork may be
    // found. In "nearest first" the __MACOSX inside top/Fonts wins over the one in top, one level
    // further up. In "none" the fork lies in __MACOSX/Fonts without the "sub" folder, so its path
    // does not mirror that of the input.
    struct {
        const char *what;
        std::vector<std::pair<std::string, bytes>> files;
        std::string cwd, inp, want;
    } cases[] = {
        {"from the top", {{"top/__MACOSX/Fonts/sub/._Times", far}}, "", "top/Fonts/sub/Times", "Far"},
        {"from the folder", {{"top/__MACOSX/Fonts/sub/._Times", far}}, "top/Fonts/sub", "Times", "Far"},
        {"from elsewhere", {{"top/__MACOSX/Fonts/sub/._Times", far}}, "else", "../top/Fonts/sub/Times",
         "Far"},
        {"nearest first",
         {{"top/__MACOSX/Fonts/sub/._Times", far}, {"top/Fonts/__MACOSX/sub/._Times", near}}, "",
         "top/Fonts/sub/Times", "Near"},
        {"beside first", {{"top/__MACOSX/Fonts/sub/._Times", far}, {"top/Fonts/sub/._Times", near}}, "",
         "top/Fonts/sub/Times", "Near"},
        {"none", {{"top/__MACOSX/Fonts/._Times", far}}, "", "top/Fonts/sub/Times", ""},
    };
    for (const auto &c : cases) {
        scratch s;
        // mkdir makes one level at a time, so parents come before their children. The whole tree
        // is made for each case, which leaves some __MACOSX folders without a fork for the search
        // to pass over.
        for (const char *d : {"top", "top/Fonts", "top/Fonts/sub", "top/Fonts/__MACOSX",
                              "top/Fonts/__MACOSX/sub", "top/__MACOSX", "top/__MACOSX/Fonts",
                              "top/__MACOSX/Fonts/sub", "else"})
            mkdir((s / d).c_str(), 0755);
        // The input itself is empty, so a face that is listed can only have come from a fork
        // beside or above it.
        write_file(s / "top/Fonts/sub/Times", bytes{});
        for (const auto &[p, b] : c.files)
            write_file(s / p, b);
        const std::string cwd = c.cwd.empty() ? s.dir : s / c.cwd;
        run_res r = run_gw({"--list", c.inp}, cwd);
        if (c.want.empty()) {
            EXPECT_EQ(r.last(), "error : file is not macttf") << c.what;
            continue;
        }
        ASSERT_EQ(r.lines.size(), 1u) << c.what;
        EXPECT_NE(r.lines[0].find("AppleDouble > resource fork"), std::string::npos) << c.what;
        // The output path starts at the scratch directory, so the file lands in the same place
        // whatever directory the run starts in.
        run_res a = run_gw({"--all-faces", c.inp, s / "out"}, cwd);
        EXPECT_EQ(a.last(), "complete") << c.what;
        EXPECT_TRUE(file_exists(s / ("out-" + c.want + ".ttf"))) << c.what;
    }
}

// No output of --all-faces takes another's name: a face whose outputs would
// take a name an earlier face's take gets the next free -2, and a name too
// long for the file system is cut, so that the longest output under its
// temporary name (.tmpXXXXXX) is a file name of at most 255 bytes. The names
// are settled before anything is written: the same whatever the options
// and jobs.
TEST(all_faces, output_names_never_collide_and_fit)
{
    const std::string a290(290, 'a'), c250(250, 'C');
    std::vector<rsrc> bbold = tiny_family("B", 3, {0, 1});
    bbold.insert(bbold.begin(), {"sfnt", 128, named_font("B", "Bold", "B_Bold")});
    std::vector<rsrc> longs = tiny_family(c250.c_str(), 4, {0, 1, 3});
    longs.insert(longs.begin(), {{"sfnt", 128, named_font(a290 + "one", "Regular", "", true)},
                                 {"sfnt", 129, named_font(a290 + "two", "Regular", "", true)},
                                 {"sfnt", 130, named_font("Short", "", "Short", true)}});
    // The longest output of a face with one 8-pixel strike ends _8.woff2
    // (--woff2 beside --outline's _8.ttf), a classic Bold Italic one
    // _12_BoldItalic.woff2: "o-", the name and these take all but the 10
    // bytes of the temporary ending.
    const size_t sfnt_room = 255 - 10 - 2 - 8, cls_room = 255 - 10 - 2 - 20;
    struct {
        const char *what;
        bytes fork;
        std::vector<std::string> names;
        size_t longest;   // the longest file name written
    } cases[] = {
        {"a family named as another's style", make_fork(bbold).b, {"B_Bold", "B-2"},
         std::string("o-B-2_12_Bold.woff2").size()},
        {"names too long, the same once cut", make_fork(longs).b,
         {a290.substr(0, sfnt_room), a290.substr(0, sfnt_room - 2) + "-2", "Short",
          c250.substr(0, cls_room)},
         255 - 10},
    };
    for (const auto &c : cases) {
        scratch s, out;
        write_file(s / "in.rsrc", c.fork);
        // In another folder: only the file name's own bytes count.
        run_res r = run_gw({"--all-faces", "-be", "--bdf", "--outline", "--woff2", "in.rsrc", out / "o"},
                           s.dir);
        EXPECT_EQ(r.last(), "complete") << c.what;
        EXPECT_EQ(face_lines(r.lines), c.names) << c.what;
        EXPECT_EQ(face_lines(run_gw({"--all-faces", "in.rsrc", "o"}, s.dir).lines), c.names) << c.what;
        size_t longest = 0;
        for (const std::string &f : out.files())
            longest = std::max(longest, f.size());
        EXPECT_EQ(longest, c.longest) << c.what;
        // Every output is its own file, the same bytes whatever the jobs.
        std::vector<glyphwain::output> by_jobs[2];
        for (int j : {0, 1}) {
            glyphwain::options o;
            o.all_faces = o.be = o.bdf = o.outline = o.woff2 = true;
            o.jobs = j == 0 ? 1 : 8;
            o.output = "o";
            glyphwain::mem_sink ms;
            EXPECT_EQ(glyphwain::convert(c.fork.data(), c.fork.size(), o, ms).status, 0) << c.what;
            by_jobs[j] = std::move(ms.outputs);
        }
        std::set<std::string> names;
        for (const glyphwain::output &f : by_jobs[0])
            EXPECT_TRUE(names.insert(f.name).second) << c.what << ": " << f.name << " twice";
        EXPECT_EQ(names.size(), out.files().size()) << c.what;
        ASSERT_EQ(by_jobs[0].size(), by_jobs[1].size()) << c.what;
        for (size_t i = 0; i < by_jobs[0].size(); i++) {
            EXPECT_EQ(by_jobs[0][i].name, by_jobs[1][i].name) << c.what;
            EXPECT_EQ(by_jobs[0][i].bytes, by_jobs[1][i].bytes) << c.what;
        }
    }
}

// Each face is read once and its map chosen once, for every phase that
// converts it and every line that tells of it: the face names, --face,
// the .ttf, the bmf and BDF files, and the hint of a face without strikes.
TEST(all_faces, each_face_is_read_once_and_its_cmap_chosen_once)
{
    const bytes two = fork_of({named_font("A", "Regular", "A-Regular", true),
                               named_font("B", "Bold", "B-Bold", true)});
    const bytes one_bare = fork_of({named_font("A", "Regular", "A-Regular"),
                                    named_font("B", "Bold", "B-Bold", true)});
    auto opts = [](bool be, bool bdf, bool every, int jobs, const char *face, bool list) {
        glyphwain::options o;
        o.be = be;
        o.bdf = bdf;
        o.all_faces = every;
        o.jobs = jobs;
        o.face = face;
        o.list = list;
        return o;
    };
    struct {
        const char *what;
        const bytes &in;
        glyphwain::options o;
        int faces;   // read, and their maps chosen
        int maps;
    } cases[] = {
        {"--all-faces -be --bdf", two, opts(true, true, true, 0, "", false), 2, 2},
        {"--all-faces -be --bdf, one serial", two, opts(true, true, true, 1, "", false), 2, 2},
        {"--face=NAME -be", two, opts(true, false, false, 0, "B-Bold", false), 2, 1},
        {"-be on a face without strikes, with the hint", one_bare,
         opts(true, false, false, 0, "1", false), 2, 1},
        {"--list", two, opts(false, false, false, 0, "", true), 2, 0},
    };
    for (const auto &c : cases) {
        count_reset();
        glyphwain::mem_sink sink;
        glyphwain::convert(c.in.data(), c.in.size(), c.o, sink);
        EXPECT_EQ(step_count("read_dir"), c.faces) << c.what;
        EXPECT_EQ(step_count("choose_cmap"), c.maps) << c.what;
    }
}
