// Damaged and hostile inputs: every run ends with "complete" or one error
// line, with the matching status, and leaves no temporary file behind.
#include "support/font_kit.h"
#include "support/run_bin.h"
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// The parts of a font that the cases damage.
struct parts {
    // Codes 0x41 to 0x44 map to glyphs 3 to 6, the same four glyphs that the strike below has
    // images for.
    bytes cmap = cmap_run(0x41, 0x44, 3);
    bytes name = name_tbl({{1, 0, 0, 1, "Fam"}, {1, 0, 0, 2, "Sty"}});
    bytes bloc, bdat;
    parts()
    {
        // The two subtables use different index formats so that both can be damaged: the first,
        // for glyphs 3 and 4, has one imageSize for its images, and the second, for glyphs 5 and
        // 6, has an offsetArray.
        make_bitmaps({{8,
                       {{2, 5, 3, 4, {img_of({"#."}, 0, 1, 2, 2), img_of({".#"}, 0, 1, 2, 2)}},
                        {1, 7, 5, 6, {img_of({"##"}, 0, 1, 2, 2), img_of({"#"}, 0, 1, 2, 2)}}}}},
                     bloc, bdat);
    }
    bytes font() const
    {
        // The font is put together from the parts as they stand at the call. Damage done to a part
        // beforehand thus ends up inside a table whose directory entry is still sound.
        std::vector<tbl> t = base_tables();
        for (tbl &x : t)
            if (x.tag == "name")
                x.data = name;
        t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}, {"cmap", cmap}});
        return make_sfnt(t);
    }
};

// Directory entry i of a font made by make_sfnt.
size_t entry(const bytes &f, const std::string &tag)
{
    // Entries of 16 bytes follow the 12-byte header, with the table offset at +8 and the length at
    // +12 of an entry. A tag that is not there gives 0, the start of the header, so a write based
    // on that result would hit the wrong field; ask only for tables the font has.
    for (size_t i = 0; i < at16(f, 4); i++)
        if (std::string(f.begin() + 12 + 16 * i, f.begin() + 16 + 16 * i) == tag)
            return 12 + 16 * i;
    return 0;
}

// Byte offset of the (0,3) format 4 subtable's field in a cmap_run table.
constexpr size_t sub = 12, seg_x2 = sub + 6, ends = sub + 14;

// harm_parts works on single tables before the font is built, harm_font on the finished file,
// where the directory can be reached. Either may be null, which skips that step.
struct named_case {
    const char *what;
    std::function<void(parts &)> harm_parts;
    std::function<void(bytes &font)> harm_font;
    std::string last_ttf, last_be; // the line the run ends on, without and with -be
};
} // namespace

TEST(malformed, named_cases)
{
    // Damage to the table directory ends both modes alike. The bad segCountX2 matters only with
    // -be, since the run without it completes. Damage inside bloc does not fail the run in either
    // mode.
    const named_case cases[] = {
        {"table offset past the end of the file", nullptr,
         [](bytes &f) { put32(f, entry(f, "glyf") + 8, 0xFFFFFF00); }, "error : broken table[glyf]",
         "error : broken table[glyf]"},
        {"table length past the end of the file", nullptr,
         [](bytes &f) { put32(f, entry(f, "post") + 12, 0x7FFFFFFF); },
         "error : broken table[post]", "error : broken table[post]"},
        {"numTables far larger than the directory", nullptr, [](bytes &f) { f[4] = f[5] = 0xFF; },
         "complete", "complete"},
        {"cmap record offset outside the table", [](parts &p) { put32(p.cmap, 8, 0xFFFFFFF0); },
         nullptr, "error : broken table[cmap]", "error : broken table[cmap]"},
        {"cmap segCountX2 outside the table", [](parts &p) { p.cmap[seg_x2] = 0x7F; }, nullptr,
         "complete", "error : broken table[cmap]"},
        {"idRangeOffset outside the table",
         [](parts &p) {
             // The table has two segments, the run of codes and the final one. Their end codes
             // take 4 bytes, the padding 2, the start codes 4 and the deltas 4, so the first
             // idRangeOffset is 14 bytes after the start of the end codes.
             p.cmap[ends + 14] = 0xFF; // the first segment's idRangeOffset
             p.cmap[ends + 15] = 0xFE;
         },
         nullptr, "complete", "complete"},
        {"a segment ending at 0xFFFF with no final segment",
         [](parts &p) {
             // A 16-bit counter that steps past 0xFFFF returns to 0, so a loop over this segment
             // must not rely on passing its end.
             p.cmap = cmap_tbl({{0, 3, cmap4({{0xFF00, 0xFFFF, 0x0104, 0}})}});
         },
         nullptr, "complete", "complete"},
        {"segments visiting more than 65,535 codes",
         [](parts &p) {
             // Each of the first two segments spans 65,535 codes, so walking both visits 131,070,
             // twice as many as a table of distinct codes could need there.
             p.cmap = cmap_tbl(
                 {{0, 3, cmap4({{0, 0xFFFE, 3, 0}, {0, 0xFFFE, 4, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
         },
         nullptr, "complete", "complete"},
        {"indexSubTableArrayOffset outside bloc", [](parts &p) { put32(p.bloc, 8, 0xFFFFFFF0); },
         nullptr, "complete", "complete"},
        {"additionalOffsetToIndexSubtable outside bloc",
         [](parts &p) { put32(p.bloc, bloc_array_off(p.bloc, 0) + 12, 0x80000000); }, nullptr,
         "complete", "complete"},
        {"imageDataOffset outside bdat",
         [](parts &p) { put32(p.bloc, bloc_sub_off(p.bloc, 0, 0) + 4, 0xFFFFFFFF); }, nullptr,
         "complete", "complete"},
        {"offsetArray entries outside bdat",
         [](parts &p) { put32(p.bloc, bloc_sub_off(p.bloc, 0, 1) + 12, 0xFFFFFFF0); }, nullptr,
         "complete", "complete"},
        {"imageSize outside bdat",
         [](parts &p) { put32(p.bloc, bloc_sub_off(p.bloc, 0, 0) + 8, 0xFFFFFFFF); }, nullptr,
         "complete", "complete"},
        {"huge numSizes", [](parts &p) { put32(p.bloc, 4, 0xFFFFFFFF); }, nullptr, "complete",
         "complete"},
        {"huge numberOfIndexSubTables", [](parts &p) { put32(p.bloc, 8 + 8, 0xFFFFFFFF); }, nullptr,
         "complete", "complete"},
        {"ranges entering one code more often than there are slots",
         [](parts &p) {
             // Nine subtables each cover glyphs 3 to 6, which makes 36 entries for four glyphs.
             glyph_img g = img_of({"#"}, 0, 1, 1, 1);
             make_bitmaps({{8, std::vector<index_sub>(9, index_sub{2, 5, 3, 6, {g}})}}, p.bloc,
                          p.bdat);
         },
         nullptr, "complete", "complete"},
        {"name records outside the table",
         [](parts &p) {
             // The count is two bytes at offset 2, so setting its low byte turns 2 records into
             // 255. Records start at byte 6 and keep their string offset at +10; the high byte set
             // there moves the string to 0xFF00 or beyond.
             p.name[3] = 0xFF;      // count
             p.name[6 + 10] = 0xFF; // the first string's offset
         },
         nullptr, "complete", "complete"},
    };
    for (const named_case &c : cases) {
        // Each case starts from undamaged parts, and the two modes then run on the same damaged
        // bytes.
        parts p;
        if (c.harm_parts)
            c.harm_parts(p);
        bytes f = p.font();
        if (c.harm_font)
            c.harm_font(f);
        for (bool be : {false, true}) {
            scratch s;
            write_file(s / "in.mac", f);
            std::vector<std::string> args{"in.mac", "out"};
            if (be)
                args.insert(args.begin(), "-be");
            run_res r = run_gw(args, s.dir);
            const std::string &want = be ? c.last_be : c.last_ttf;
            EXPECT_EQ(r.last(), want) << c.what << (be ? " with -be" : "");
            EXPECT_EQ(r.status, want == "complete" ? 0 : 1) << c.what;
            for (const std::string &n : s.files())
                EXPECT_EQ(n.find(".tmp"), std::string::npos) << c.what << ": " << n;
        }
    }
}

TEST(malformed, unusable_paths)
{
    scratch s;
    write_file(s / "in.mac", parts().font());
    std::filesystem::create_directory(s / "ro");
    std::filesystem::create_directory(s / "adir");
    // needs_unprivileged marks the cases that rest on permission bits, which have no effect for
    // root. The cases can share one directory because none of them may write anything.
    struct {
        const char *what;
        std::vector<std::string> args;
        std::string last;
        bool needs_unprivileged;
    } cases[] = {
        {"input is a directory", {"adir", "out"}, "error : cannot open inp-file", false},
        {"input unreadable", {"locked.mac", "out"}, "error : cannot open inp-file", true},
        {"output directory missing",
         {"in.mac", "none/out"},
         "error : cannot open out-file(ttf)",
         false},
        {"output directory read-only",
         {"in.mac", "ro/out"},
         "error : cannot open out-file(ttf)",
         true},
    };
    write_file(s / "locked.mac", parts().font());
    // The file has to be written before its permissions are taken away.
    std::filesystem::permissions(s / "locked.mac", std::filesystem::perms::none);
    // With read and execute but no write permission the directory can be entered, yet no file can
    // be created in it.
    std::filesystem::permissions(s / "ro", std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
    for (const auto &c : cases) {
        if (c.needs_unprivileged && geteuid() == 0)
            continue; // permissions do not bind root
        run_res r = run_gw(c.args, s.dir);
        EXPECT_EQ(r.last(), c.last) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
    }
    std::filesystem::permissions(s / "ro", std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(s / "ro"));
    // Only what the test itself made is left, so a run that failed to open its output has left no
    // temporary file here either.
    EXPECT_EQ(s.files(), (std::vector<std::string>{"adir", "in.mac", "locked.mac", "ro"}));
}
