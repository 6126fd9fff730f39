// The strike walk end to end: which codes a strike file carries, with which
// image, and how damaged bitmap tables are passed over.
#include <gtest/gtest.h>
#include <map>
#include "bmf_out/bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/grey2bmf.h"
#include "bmf_out/bits_kit.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// A bmf file read back: each used slot's code and record bytes, in slot order.
struct bmf_back {
    uint32_t slots = 0;
    std::multimap<uint16_t, bytes> recs;
    std::vector<uint32_t> offs;   // record offsets by ascending code
    size_t size = 0;
};

size_t rec_len(const bytes &f, size_t off)
{
    int16_t l = int16_t(at16(f, off + 8)), t = int16_t(at16(f, off + 10)),
            r = int16_t(at16(f, off + 12)), b = int16_t(at16(f, off + 14));
    if (r < l)
        return 24;
    return 24 + size_t(b - t + 1) * ((r - l + 2) / 2);
}

bmf_back read_bmf(const bytes &f)
{
    bmf_back b;
    b.size = f.size();
    uint32_t H = at32(f, 4);
    b.slots = at16(f, 22) + 1u;
    std::map<uint16_t, std::vector<uint32_t>> by_code;
    for (uint32_t s = 0; s < b.slots; s++) {
        uint32_t off = at32(f, H + 8 * s);
        if (off == 0xFFFFFFFF)
            continue;
        uint16_t c = at16(f, H + 8 * s + 4);
        b.recs.emplace(c, bytes(f.begin() + off, f.begin() + off + rec_len(f, off)));
        by_code[c].push_back(off);
    }
    for (auto &[c, v] : by_code)
        b.offs.insert(b.offs.end(), v.begin(), v.end());
    return b;
}

bytes rec_of(const glyph_img &g, const glyph_img &metrics)
{
    bytes r(bmf_rec_max);
    r.resize(size_t(bmp2bmf(rdr{g.bits.data(), g.bits.size()}, metrics.w, metrics.h,
                            metrics.bx, metrics.by, metrics.ha, metrics.va, r.data())));
    return r;
}

bytes font_with(const bytes &cmap, const bytes &bloc, const bytes &bdat)
{
    std::vector<tbl> t = font_tables(cmap);
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

struct be_run {
    scratch s;
    run_res r;
    be_run(const bytes &font)
    {
        write_file(s / "in.mac", font);
        r = run_gw({"-be", "in.mac", "out"}, s.dir);
    }
    bmf_back strike(int ppem) { return read_bmf(read_file(s / ("out_" + std::to_string(ppem)))); }
    size_t count(const std::string &line) const
    {
        return size_t(std::count(r.lines.begin(), r.lines.end(), line));
    }
};

// Codes 0x41.. to glyphs 3..; 0x47 to glyph 20, in no range; 0x48 to glyph 3.
bytes test_cmap()
{
    return cmap_tbl({{0, 3,
                      cmap4({{0x41, 0x46, uint16_t(3 - 0x41), 0},
                             {0x47, 0x47, uint16_t(20 - 0x47), 0},
                             {0x48, 0x48, uint16_t(3 - 0x48), 0},
                             {0xFFFF, 0xFFFF, 1, 0}})}});
}

const glyph_img g_a = img_of({"#...", ".#..", "..#."}, 0, 3, 5, 4);
const glyph_img g_b = img_of({"####", "....", "...."}, 0, 3, 5, 4);
const glyph_img g_c = img_of({"....", "..##", "...#"}, 0, 3, 5, 4);
const glyph_img g_d = img_of({"#.#", "###"}, 1, 6, 4, 9);
const glyph_img g_e = img_of({"#####"}, -1, 1, 6, 9);
glyph_img none()
{
    glyph_img g;
    g.none = true;
    return g;
}
}

TEST(strike_walk, codes_images_and_metrics)
{
    bytes bloc, bdat;
    index_sub f25{2, 5, 3, 5, {g_a, g_b, g_c}, 10};   // imageSize 10: glyph 5 at +20
    index_sub f17{1, 7, 6, 8, {g_d, none(), g_e}};
    make_bitmaps({{8, {f25, f17}}, {12, {{1, 7, 3, 3, {g_d}}}}}, bloc, bdat);
    be_run run(font_with(test_cmap(), bloc, bdat));
    EXPECT_EQ(run.r.status, 0);
    std::vector<std::string> tail(run.r.lines.end() - 6, run.r.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"create bmf", "open for output(bmf-8pt)", "set MIME",
                                              "open for output(bmf-12pt)", "set MIME",
                                              "complete"}));
    bmf_back s8 = run.strike(8);
    EXPECT_EQ(s8.slots, 8u);   // 8 codes mapped
    std::multimap<uint16_t, bytes> want8{{0x41, rec_of(g_a, g_a)}, {0x42, rec_of(g_b, g_a)},
                                         {0x43, rec_of(g_c, g_a)}, {0x44, rec_of(g_d, g_d)},
                                         {0x46, rec_of(g_e, g_e)}, {0x48, rec_of(g_a, g_a)}};
    EXPECT_EQ(s8.recs, want8);
    EXPECT_TRUE(std::is_sorted(s8.offs.begin(), s8.offs.end()));
    bmf_back s12 = run.strike(12);
    std::multimap<uint16_t, bytes> want12{{0x41, rec_of(g_d, g_d)}, {0x48, rec_of(g_d, g_d)}};
    EXPECT_EQ(s12.recs, want12);
}

TEST(strike_walk, unsupported_formats_are_reported_per_code)
{
    bytes bloc, bdat;
    // Image formats 3 and 4 are no standard's; image format 5 finds its
    // metrics in index formats 2 and 5 alone.
    make_bitmaps({{10, {{1, 4, 3, 97, {}}}}, {11, {{4, 5, 3, 4, {}}, {1, 5, 5, 5, {}}}}}, bloc,
                 bdat);
    be_run run(font_with(cmap_run(0x20, 0x7E, 3), bloc, bdat));
    EXPECT_EQ(run.r.last(), "complete");
    EXPECT_EQ(run.count("not supported bitmap format 01-04"), 95u);
    EXPECT_EQ(run.count("not supported bitmap format 04-05"), 2u);
    EXPECT_EQ(run.count("not supported bitmap format 01-05"), 1u);
    EXPECT_TRUE(run.strike(10).recs.empty());
    EXPECT_EQ(run.strike(10).size, 38u + 3 + 8 * 128);   // family "Kit"
}

TEST(strike_walk, empty_strikes_and_deep_pixels)
{
    struct {
        const char *what;
        std::vector<strike_src> strikes;
        std::vector<std::string> files;
        size_t recs;      // out_9's records
        size_t skipped;   // lines saying a strike was passed over
    } cases[] = {
        {"no strikes", {}, {"in.mac", "out.ttf"}, 0, 0},
        {"a strike without index subtables", {{9, {}}}, {"in.mac", "out.ttf", "out_9"}, 0, 0},
        // The file of the first is not lost to the second without a word.
        {"two strikes of one size: the earlier one stays",
         {{9, {{2, 5, 3, 3, {g_a}}}}, {9, {}}}, {"in.mac", "out.ttf", "out_9"}, 1, 1},
        {"three of one size, with another between",
         {{9, {}}, {10, {}}, {9, {{2, 5, 3, 3, {g_a}}}}, {9, {}}},
         {"in.mac", "out.ttf", "out_10", "out_9"}, 0, 2},
    };
    for (const auto &c : cases) {
        bytes bloc, bdat;
        make_bitmaps(c.strikes, bloc, bdat);
        for (const char *jobs : {"--jobs=1", "--jobs=3"}) {
            scratch s;
            write_file(s / "in.mac", font_with(cmap_run(0x41, 0x41, 3), bloc, bdat));
            const run_res r = run_gw({"-be", jobs, "in.mac", "out"}, s.dir);
            EXPECT_EQ(r.last(), "complete") << c.what << jobs;
            EXPECT_EQ(s.files(), c.files) << c.what << jobs;
            EXPECT_EQ(size_t(std::count(r.lines.begin(), r.lines.end(),
                                        "skipped: out_9 is already written by an earlier strike")),
                      c.skipped)
                << c.what << jobs;
            if (c.files.size() > 2) {
                EXPECT_EQ(read_bmf(read_file(s / "out_9")).recs.size(), c.recs) << c.what << jobs;
            }
        }
    }
    // A strike of 2 bits per pixel: levels 3, 2, 1, 0 become 7, 5, 2, 0.
    glyph_img grey;
    grey.w = 4;
    grey.h = 1;
    grey.ha = 5;
    grey.va = 9;
    grey.bits = {0xE4};
    bytes b2, d2;
    make_bitmaps({{9, {{2, 5, 3, 3, {grey}}}, 2}}, b2, d2);
    be_run r2(font_with(cmap_run(0x41, 0x41, 3), b2, d2));
    const uint8_t lv[] = {7, 5, 2, 0};
    bytes want(bmf_rec_max);
    want.resize(size_t(grey2bmf(lv, 4, 1, 0, 0, 5, 9, want.data())));
    std::multimap<uint16_t, bytes> recs{{0x41, want}};
    EXPECT_EQ(r2.strike(9).recs, recs);
}

TEST(strike_walk, missing_bitmap_tables)
{
    bytes bloc, bdat;
    make_bitmaps({}, bloc, bdat);
    for (bool has_bloc : {false, true}) {
        scratch s;
        std::vector<tbl> t = font_tables(cmap_run(0x41, 0x41, 3));
        t.insert(t.begin(), has_bloc ? tbl{"bloc", bloc} : tbl{"bdat", bdat});
        write_file(s / "in.mac", make_sfnt(t));
        run_res r = run_gw({"-be", "in.mac", "out"}, s.dir);
        EXPECT_EQ(r.last(), has_bloc ? "error : not found table[bdat]" : "error : not found table[bloc]");
        EXPECT_EQ(r.status, 1);
        if (has_bloc) {
            // Strikes that cannot be read: the run keeps none of its outputs.
            EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac"}));
            continue;
        }
        // No strikes at all: the .ttf stays, as a plain run writes it (bdat kept as EBDT).
        EXPECT_EQ(r.err, std::vector<std::string>{"glyphwain: out: no bitmap strikes; out.ttf holds the outlines"});
        ASSERT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf"}));
        ASSERT_EQ(run_gw({"in.mac", "plain"}, s.dir).status, 0);
        EXPECT_EQ(read_file(s / "out.ttf"), read_file(s / "plain.ttf"));
    }
}

TEST(strike_walk, damaged_bitmap_tables_are_passed_over)
{
    struct dmg {
        const char *what;
        std::function<void(bytes &bloc)> harm;
        std::string warning;
        size_t warnings;
        std::vector<uint16_t> codes8;   // codes left in the 8-pixel strike
        bool has12;
    } cases[] = {
        // What lies behind the two size tables is read as further strikes.
        {"numSizes far beyond the table", [](bytes &b) { put32(b, 4, 0x7FFFFFFF); },
         "broken bitmap data: 2147483644 of 2147483647 strikes lie outside bloc", 1,
         {0x41, 0x42, 0x43, 0x44, 0x46, 0x48}, true},
        {"an index array outside bloc", [](bytes &b) { put32(b, 8 + 8, 0x10000000); },
         "broken bitmap data: index array of strike(bmf-8pt) outside bloc", 1, {}, true},
        {"an index subtable outside bloc",
         [](bytes &b) { put32(b, bloc_array_off(b, 0) + 4, 0xFFFFFF00); },
         "broken bitmap data: index subtable of glyphs 3-5 outside bloc", 1, {0x44, 0x46}, true},
        {"a format 2 image outside bdat",
         [](bytes &b) { put32(b, bloc_sub_off(b, 0, 0) + 4, 0xFFFFFFF0); },
         "broken bitmap data: image of glyph 3 outside bdat", 2, {0x44, 0x46}, true},
        {"a format 1 offset past the next one",
         [](bytes &b) { put32(b, bloc_sub_off(b, 0, 1) + 8, 0x00FFFFFF); },
         "broken bitmap data: glyph 6: image offsets run backwards", 1,
         {0x41, 0x42, 0x43, 0x46, 0x48}, true},
        {"a format 1 offset outside bdat",
         [](bytes &b) { put32(b, bloc_sub_off(b, 0, 1) + 12, 0x00FFFFFF); },
         "broken bitmap data: image of glyph 6 outside bdat", 1,
         {0x41, 0x42, 0x43, 0x46, 0x48}, true},
        // Every image of a format 2 range is imageSize bytes long: the first
        // already runs past bdat.
        {"a huge imageSize", [](bytes &b) { put32(b, bloc_sub_off(b, 0, 0) + 8, 0x80000000); },
         "broken bitmap data: image of glyph 3 outside bdat", 2, {0x44, 0x46}, true},
    };
    for (const auto &c : cases) {
        bytes bloc, bdat;
        make_bitmaps({{8, {{2, 5, 3, 5, {g_a, g_b, g_c}}, {1, 7, 6, 8, {g_d, none(), g_e}}}},
                      {12, {{1, 7, 3, 3, {g_d}}}}},
                     bloc, bdat);
        c.harm(bloc);
        be_run run(font_with(test_cmap(), bloc, bdat));
        EXPECT_EQ(run.r.last(), "complete") << c.what;
        EXPECT_EQ(run.count(c.warning), c.warnings) << c.what;
        std::vector<uint16_t> codes;
        if (file_exists(run.s / "out_8"))
            for (auto &[code, rec] : run.strike(8).recs)
                codes.push_back(code);
        EXPECT_EQ(codes, c.codes8) << c.what;
        EXPECT_EQ(file_exists(run.s / "out_12"), c.has12) << c.what;
    }
}

TEST(strike_walk, overlapping_ranges)
{
    // Two ranges hold glyph 3: code 0x41 is entered once for each, which
    // fills the two slots that two mapped codes get, so 0x42 is dropped.
    bytes bloc, bdat;
    make_bitmaps({{8, {{2, 5, 3, 3, {g_a}}, {1, 7, 3, 4, {g_d, g_e}}}}}, bloc, bdat);
    be_run two(font_with(cmap_run(0x41, 0x42, 3), bloc, bdat));
    EXPECT_EQ(two.r.last(), "complete");
    EXPECT_EQ(two.count("broken bitmap data: hash table full, code 0042 dropped"), 1u);
    std::multimap<uint16_t, bytes> want{{0x41, rec_of(g_a, g_a)}, {0x41, rec_of(g_d, g_d)}};
    EXPECT_EQ(two.strike(8).recs, want);
}

TEST(strike_walk, a_hostile_overlap_is_bounded)
{
    // Every code in three ranges: more matches than any sound strike has.
    bytes bloc, bdat;
    glyph_img blank;
    index_sub all{2, 5, 1, 0xFFFF, {blank}};
    make_bitmaps({{8, {all, all, all}}}, bloc, bdat);
    be_run run(font_with(cmap_run(0, 0xFFFE, 1), bloc, bdat));
    EXPECT_EQ(run.r.last(), "complete");
    EXPECT_EQ(run.count("broken bitmap data: too many overlapping ranges in strike(bmf-8pt), "
                        "rest passed over"),
              1u);
    bmf_back s = run.strike(8);
    EXPECT_EQ(s.slots, 65536u);
    EXPECT_EQ(s.recs.size(), 65536u);
}

TEST(strike_walk, a_failed_strike_leaves_every_earlier_output)
{
    // The second strike's glyphs outgrow what the file system allows, after
    // the TrueType file and the first strike are written: the outputs of an
    // earlier run stay as they were, and nothing of this one is left.
    std::vector<std::string> solid(64, std::string(64, '#'));
    std::vector<glyph_img> big(20, img_of(solid, 0, 64, 64, 64));
    bytes bloc, bdat;
    make_bitmaps({{8, {{2, 5, 3, 3, {g_a}}}}, {16, {{1, 7, 3, 22, big}}}}, bloc, bdat);
    for (const char *jobs : {"--jobs=1", "--jobs=4"}) {
        scratch s;
        write_file(s / "in.mac", font_with(cmap_run(0x41, 0x54, 3), bloc, bdat));
        const bytes old_ttf{'t', 't', 'f'}, old_8{'8'};
        write_file(s / "out.ttf", old_ttf);
        write_file(s / "out_8", old_8);
        run_res r = run_gw({jobs, "-be", "in.mac", "out"}, s.dir, 30000);
        EXPECT_EQ(r.last(), "error : cannot write out-file(bmf)") << jobs;
        EXPECT_TRUE(r.has("open for output(bmf-8pt)")) << jobs;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf", "out_8"})) << jobs;
        EXPECT_EQ(read_file(s / "out.ttf"), old_ttf) << jobs;
        EXPECT_EQ(read_file(s / "out_8"), old_8) << jobs;
    }
}

TEST(strike_walk, strikes_walked_in_pieces_on_threads_give_the_serial_run)
{
    // Thousands of codes, so that each strike is walked in several pieces,
    // and a strike's lines amid its codes, slots that run out late in the
    // walk, and the match cap, each in more than one strike.
    const auto many = [](size_t n, const glyph_img &g) { return std::vector<glyph_img>(n, g); };
    glyph_img blank;
    const index_sub all{2, 5, 1, 0xFFFF, {blank}};
    const index_sub nothing{1, 7, 1, 0xFFFF, many(0xFFFF, none())};
    struct piece_case {
        const char *what;
        std::vector<strike_src> strikes;
        bytes cmap;
    } cases[] = {
        {"lines amid the codes",
         {{8, {{2, 5, 3, 1500, many(1498, g_a)}, {1, 4, 1501, 1600, {}},
               {1, 7, 1601, 3843, many(2000, g_b)}}},
          {9, {{1, 7, 3, 3843, many(3841, g_c)}}},
          {10, {{2, 5, 3, 3843, many(1000, g_a)}}}},   // images past bdat's end
         cmap_run(0x100, 0x1000, 3)},
        {"slots run out late",
         {{8, {{2, 5, 3, 3842, many(3840, g_a)}, {1, 7, 3, 3842, many(3840, g_d)}}},
          {9, {{2, 5, 3, 3842, many(3840, g_b)}, {2, 5, 3, 3842, many(3840, g_c)}}}},
         cmap_run(0x100, 0xFFF, 3)},
        // Glyphs without images match and take no slot, so the cap comes
        // before the slots run out.
        {"the match cap", {{8, {nothing, nothing, all}}, {9, {nothing, all, nothing}}},
         cmap_run(0, 0xFFFE, 1)},
    };
    // The bmf files, the BDF files alone (pieces of BDF glyphs without
    // records), and both from one walk.
    const std::vector<std::vector<std::string>> outputs = {{"-be"}, {"--bdf"}, {"-be", "--bdf"}};
    for (const piece_case &c : cases) {
        bytes bloc, bdat;
        make_bitmaps(c.strikes, bloc, bdat);
        const bytes font = font_with(c.cmap, bloc, bdat);
        for (const std::vector<std::string> &opts : outputs) {
            SCOPED_TRACE(std::string(c.what) + " with " + opts.back());
            scratch one, four;
            write_file(one / "in.mac", font);
            write_file(four / "in.mac", font);
            auto args = [&](const char *jobs) {
                std::vector<std::string> a{jobs};
                a.insert(a.end(), opts.begin(), opts.end());
                a.insert(a.end(), {"in.mac", "out"});
                return a;
            };
            const run_res r1 = run_gw(args("--jobs=1"), one.dir);
            const run_res r4 = run_gw(args("--jobs=4"), four.dir);
            EXPECT_EQ(r1.last(), "complete");
            EXPECT_GT(r1.lines.size(), 6u);   // the case has lines of its own
            EXPECT_EQ(r4.lines, r1.lines);
            ASSERT_EQ(four.files(), one.files());
            for (const std::string &f : one.files())
                EXPECT_EQ(read_file(four / f), read_file(one / f)) << f;
        }
    }
}

// An export job keeps only the index subtables its walk reaches and those
// composites take components from: a component that no code maps, in a
// range no code reaches, is still found.
TEST(strike_walk, composites_find_components_no_code_reaches)
{
    using namespace bits_kit;
    pic simple;
    simple.w = 2;
    simple.h = 2;
    simple.by = 2;
    simple.hadv = 3;
    simple.px = {1, 0, 1, 1};
    pic c = simple;
    c.px.clear();
    c.comps = {{20, 0, 0}};
    strike_def s;
    // Ranges covering nothing mapped before and after the composite's.
    s.subs = {{1, 7, 30, 40, std::vector<pic>(11, simple)}, {1, 9, 1, 1, {c}},
              {1, 7, 20, 20, {simple}}, {1, 7, 50, 60, std::vector<pic>(11, simple)}};
    bytes bloc, bdat;
    build({s}, bloc, bdat);
    be_run comp(font_with(cmap_run(0x41, 0x41, 1), bloc, bdat));
    be_run direct(font_with(cmap_run(0x41, 0x41, 20), bloc, bdat));
    for (const be_run *r : {&comp, &direct}) {
        EXPECT_EQ(r->r.last(), "complete");
        for (const std::string &l : r->r.lines)
            EXPECT_EQ(l.find("broken bitmap data"), std::string::npos) << l;
    }
    const bmf_back a = comp.strike(12), b = direct.strike(12);
    ASSERT_EQ(a.recs.size(), 1u);
    EXPECT_EQ(a.recs, b.recs);
}
