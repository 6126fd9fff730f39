// Subtables walked in their own formats, Macintosh codes made Unicode, and
// the format 4 and format 12 subtables the output carries.
#include <map>
#include <utility>
#include "cmap/fmt12.h"
#include "cmap/fmt4_make.h"
#include "cmap/mac_map.h"
#include "cmap/mac_uni.h"
#include "cmap/sub_walk.h"
#include "support/font_kit.h"
#include <gtest/gtest.h>

namespace {
using visits = std::vector<std::pair<uint32_t, uint16_t>>;

// Format 0: glyph of each code, 0 for the rest.
bytes fmt0(const std::map<uint8_t, uint8_t> &g)
{
    // The length 262 is 6 bytes of header and 256 glyph bytes. count is asked before at, which
    // throws for a code that is not in the map.
    bytes b;
    add16(b, 0);
    add16(b, 262);
    add16(b, 0);
    for (int c = 0; c < 256; c++)
        b.push_back(g.count(uint8_t(c)) ? g.at(uint8_t(c)) : 0);
    return b;
}

// first plus the number of glyphs may run past 0xFFFF: fmt6(0xFFFE, {4, 5, 6}) lists three glyphs
// for two codes that exist.
bytes fmt6(uint16_t first, const std::vector<uint16_t> &glyphs)
{
    bytes b;
    add16(b, 6);
    add16(b, 10 + 2 * uint32_t(glyphs.size()));
    add16(b, 0);
    add16(b, first);
    add16(b, uint32_t(glyphs.size()));
    for (uint16_t g : glyphs)
        add16(b, g);
    return b;
}

// Format 2: one-byte codes 0x20..0x22 (glyphs 1, 0, 3) through subheader 0;
// two-byte 0x8140, 0x8141 (array 7, 9, delta 5) through subheader 1; high
// byte 0x82 names a subheader past the table.
bytes fmt2()
{
    bytes b;
    add16(b, 2);
    add16(b, 0);   // length, set below
    add16(b, 0);
    // The key of a high byte is the number of its subheader times 8, so 8 selects subheader 1.
    // 8000 leads to byte 518 + 8000, far past the end, and the walk must pass over that high byte
    // without a visit.
    for (int hi = 0; hi < 256; hi++)
        add16(b, hi == 0x81 ? 8 : hi == 0x82 ? 8000 : 0);
    // Subheaders at 518 and 526, their idRangeOffset fields at 524 and 532,
    // the glyph array at 534.
    for (uint16_t v : {0x20, 3, 0, 10})
        add16(b, v);
    // A subheader is first low byte, count, delta and idRangeOffset, which counts from its own
    // field. 524 + 10 = 534 is the first glyph of the array and 532 + 8 = 540 the fourth, the 7.
    // Delta 5 makes that 12 for 0x8140 and 14 for 0x8141.
    for (uint16_t v : {0x40, 2, 5, 8})
        add16(b, v);
    for (uint16_t g : {1, 0, 3, 7, 9})
        add16(b, g);
    // The length is known only now: 518 + 16 + 10 = 544 bytes, stored high byte first.
    b[2] = uint8_t(b.size() >> 8);
    b[3] = uint8_t(b.size());
    return b;
}

// Returns the visits in walk order, those with glyph 0 included, and passes the result code of
// walk_sub back through r.
visits walk(const bytes &t, uint64_t S, walk_res &r)
{
    visits v;
    r = walk_sub(rdr{t.data(), t.size()}, S, [&](uint32_t c, uint16_t g) { v.push_back({c, g}); });
    return v;
}
}

TEST(walk_sub, each_format_in_its_own_layout)
{
    // The third glyph would belong to 0x10000. The walk ends after 0xFFFF and still counts as
    // wk_ok.
    const bytes f6 = fmt6(0xFFFE, {4, 5, 6});
    bytes cut0 = fmt0({});
    cut0.resize(200);
    bytes cut6 = fmt6(0x41, {1, 2, 3});
    // The header still promises 3 glyphs where 2 are left. Nothing is visited, not even the 2 that
    // are there.
    cut6.resize(14);
    bytes f8 = fmt6(0, {});
    f8[1] = 8;
    // wk_broken tells of missing bytes, wk_format of a format that is not walked. Both are
    // expected with no visits at all.
    struct {
        const char *what;
        bytes sub;
        walk_res res;
        visits want;   // in walk order; empty: not checked but for the count
        size_t count;
    } cases[] = {
        {"format 0: every byte code", fmt0({{0x41, 3}, {0xFF, 255}}), wk_ok, {}, 256},
        {"format 6: the run, ending at 0xFFFF", f6, wk_ok, {{0xFFFE, 4}, {0xFFFF, 5}}, 2},
        {"format 6 of no entries", fmt6(0x20, {}), wk_ok, {}, 0},
        {"format 2: one- and two-byte codes",
         fmt2(), wk_ok, {{0x20, 1}, {0x21, 0}, {0x22, 3}, {0x8140, 12}, {0x8141, 14}}, 5},
        {"format 4", cmap4({{0x41, 0x42, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}), wk_ok,
         {{0x41, 0x42}, {0x42, 0x43}}, 2},
        {"format 0 cut short", cut0, wk_broken, {}, 0},
        {"format 6 array cut short", cut6, wk_broken, {}, 0},
        {"format 8 is not read", f8, wk_format, {}, 0},
        {"no format field", bytes{0}, wk_broken, {}, 0},
    };
    for (const auto &c : cases) {
        walk_res r;
        const visits v = walk(c.sub, 0, r);
        EXPECT_EQ(r, c.res) << c.what;
        EXPECT_EQ(v.size(), c.count) << c.what;
        if (!c.want.empty()) {
            EXPECT_EQ(v, c.want) << c.what;
        }
    }
    // The table above checks only the number of visits for format 0, so two entries are looked at
    // here. The index equals the code because all 256 codes are visited in order.
    walk_res r;
    const visits v0 = walk(fmt0({{0x41, 3}, {0xFF, 255}}), 0, r);
    EXPECT_EQ(v0[0x41], (std::pair<uint32_t, uint16_t>{0x41, 3}));
    EXPECT_EQ(v0[0xFF], (std::pair<uint32_t, uint16_t>{0xFF, 255}));
    // A glyph array read past the view gives glyph 0 and the walk goes on.
    bytes f2 = fmt2();
    // Drops the 9 that belongs to 0x8141. Its glyph must become 0, not the delta 5, and the length
    // field that still says 544 does not make the table broken.
    f2.resize(f2.size() - 2);
    EXPECT_EQ(walk(f2, 0, r).back(), (std::pair<uint32_t, uint16_t>{0x8141, 0}));
}

TEST(make_fmt4, maps_exactly_the_pairs)
{
    // scattered has single codes 7 apart. dense has runs of four codes whose glyphs fall as the
    // codes rise, 0x101 to 0x2FF and 0x102 to 0x2FE, so no two neighbours share a delta.
    std::vector<uni_pair> scattered, dense;
    for (uint32_t u = 0x4E00; u < 0x9000; u += 7)
        scattered.push_back({uint16_t(u), uint16_t(u % 5000 + 1)});
    for (uint32_t u = 0x100; u < 0x400; u++)
        if (u % 5)
            dense.push_back({uint16_t(u), uint16_t(0x400 - u)});
    // An empty list still has to give a table, with the final segment in it. The pairs {0, 0xFFFF}
    // and {1, 0} share the delta 0xFFFF, since 1 + 0xFFFF wraps to 0.
    const std::vector<std::vector<uni_pair>> cases = {
        {},
        {{0x41, 1}},
        {{0x20, 3}, {0x21, 4}, {0x22, 5}, {0x7E, 99}},
        {{0x41, 2}, {0x43, 1}, {0x45, 9}, {0xE9, 200}, {0x20AC, 7}, {0xFFFE, 0xFFFF}},
        {{0, 0xFFFF}, {1, 0}},   // glyph deltas that wrap
        scattered,
        dense,
    };
    for (const auto &pairs : cases) {
        const bytes b = make_fmt4(pairs);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(at16(b, 0), 4);
        EXPECT_EQ(at16(b, 2), b.size());
        // These follow from the number of segments: x2 is twice that number, range twice the
        // largest power of two not above it, and sel the exponent of that power. Five segments
        // give 10, 8 and 2, and the field at 12 is 10 - 8 = 2.
        const uint16_t x2 = at16(b, 6), range = at16(b, 8), sel = at16(b, 10);
        EXPECT_EQ(range, 2u << sel);
        EXPECT_TRUE(range <= x2 && x2 < 2 * range);
        EXPECT_EQ(at16(b, 12), x2 - range);
        EXPECT_EQ(at16(b, 14 + x2 - 2), 0xFFFF);   // the final segment
        // Glyph 0 means unmapped, and a glyph array that spans a gap holds zeros, so zeros are
        // left out on both sides before comparing.
        std::map<uint32_t, uint16_t> got;
        walk_res r;
        for (auto [c, g] : walk(b, 0, r))
            if (g)
                got[c] = g;
        EXPECT_EQ(r, wk_ok);
        std::map<uint32_t, uint16_t> want;
        for (const uni_pair &p : pairs)
            if (p.glyph)
                want[p.uni] = p.glyph;
        EXPECT_EQ(got, want) << pairs.size() << " pairs";
    }
    // Codes 3 apart fill the gaps of one long glyph array past 64 KiB.
    std::vector<uni_pair> wide;
    // These are 21840 codes with no two adjacent. A segment for each takes 8 bytes, a single array
    // over the gaps 2 bytes for each code up to 0xFFED; both exceed the 65535 that the 16-bit
    // length field holds. The empty result is how make_fmt4 says so.
    for (uint32_t u = 0; u < 0xFFF0; u += 3)
        wide.push_back({uint16_t(u), 1});
    EXPECT_TRUE(make_fmt4(wide).empty());
}

TEST(mac_codes_uni, each_script_through_its_converter)
{
    // uni answers codes one for one, with -1 where the script has no character. The script decides
    // the meaning: 0xB0A1 is U+AC00 in script 3 and U+554A in script 25.
    struct {
        int script;
        std::vector<uint32_t> codes;
        std::vector<int32_t> uni;
    } cases[] = {
        {0, {0x00, 0x41, 0x8E, 0xA5, 0xDB, 0xF0, 0x100}, {0, 0x41, 0xE9, 0x2022, 0x20AC, 0xF8FF, -1}},
        // Apple's Shift-JIS: 0x5C the yen sign, 0x7E a tilde, and its single
        // bytes; a lone lead byte is no character.
        {1,
         {0x41, 0x5C, 0x7E, 0x80, 0xA0, 0xB1, 0xFD, 0xFE, 0xFF, 0x81, 0x8140, 0x82A0, 0x815F,
          0x8100},
         {0x41, 0xA5, 0x7E, 0x5C, 0xA0, 0xFF71, 0xA9, 0x2122, 0x2026, -1, 0x3000, 0x3042, 0xFF3C,
          -1}},
        {2, {0xA440, 0x41, 0xA4}, {0x4E00, 0x41, -1}},
        {3, {0xB0A1}, {0xAC00}},
        {7, {0x80, 0x41}, {0x410, 0x41}},
        {25, {0xB0A1}, {0x554A}},
    };
    for (const auto &c : cases) {
        std::vector<int32_t> uni;
        EXPECT_TRUE(mac_codes_uni(c.script, c.codes, uni)) << c.script;
        EXPECT_EQ(uni, c.uni) << "script " << c.script;
        EXPECT_NE(mac_script_name(c.script), nullptr);
    }
    std::vector<int32_t> uni;
    // A script without a converter returns false but still fills uni, with a -1 for the code.
    EXPECT_FALSE(mac_codes_uni(5, {0x41}, uni));
    EXPECT_EQ(uni, std::vector<int32_t>{-1});
    EXPECT_EQ(mac_script_name(5), nullptr);
    EXPECT_STREQ(mac_script_name(0), "Roman");
    EXPECT_STREQ(mac_script_name(1), "Japanese");
}

TEST(make_mac_map, first_macintosh_subtable_it_can_read)
{
    bytes f12 = fmt6(0, {});
    f12[1] = 12;
    bytes cut = cmap_tbl({{1, 0, fmt0({{0x41, 1}})}});
    // 274 bytes become 264, so the 262-byte subtable at byte 12 runs past the end.
    cut.resize(cut.size() - 10);
    // Pairs are expected in rising Unicode order, and codes with glyph 0 drop out. A subtable that
    // is read but yields no character is still mm_ok with no pairs; mm_none is for a table where
    // no record could be used.
    struct {
        const char *what;
        bytes cmap;
        mac_map_res res;
        int script;
        std::vector<std::pair<uint16_t, uint16_t>> pairs;
    } cases[] = {
        {"Roman format 0 through Apple's table",
         cmap_tbl({{1, 0, fmt0({{0x8E, 2}, {0x41, 1}, {0xDB, 3}, {0x42, 0}})}}), mm_ok, 0,
         {{0x41, 1}, {0xE9, 2}, {0x20AC, 3}}},
        {"a script without a converter and a format not read are passed over",
         cmap_tbl({{1, 5, fmt6(0x41, {1})}, {1, 0, f12}, {1, 1, fmt6(0x82A0, {4, 5})}}), mm_ok,
         1, {{0x3042, 4}, {0x3043, 5}}},
        {"Japanese format 2", cmap_tbl({{1, 1, fmt2()}}), mm_ok, 1,
         {{0x20, 1}, {0x22, 3}, {0x3000, 12}, {0x3001, 14}}},
        {"codes that are no character are left out", cmap_tbl({{1, 1, fmt6(0x80FF, {1, 2})}}),
         mm_ok, 1, {}},
        {"nothing to read", cmap_tbl({{0, 3, fmt0({})}, {1, 5, fmt0({})}, {1, 0, f12}}), mm_none,
         0, {}},
        {"the subtable past the table", cut, mm_broken, 0, {}},
    };
    for (const auto &c : cases) {
        mac_map m;
        const rdr v{c.cmap.data(), c.cmap.size()};
        // The limit 0x10000 is above any 16-bit glyph number, so no code is dropped here for
        // naming a glyph past the face.
        EXPECT_EQ(make_mac_map(v, read_recs(v), 0x10000, m), c.res) << c.what;
        if (c.res != mm_ok)
            continue;
        EXPECT_EQ(m.script, c.script) << c.what;
        std::vector<std::pair<uint16_t, uint16_t>> got;
        for (const uni_pair &p : m.pairs)
            got.push_back({p.uni, p.glyph});
        EXPECT_EQ(got, c.pairs) << c.what;
    }
}

TEST(make_mac_map, leaves_out_codes_naming_glyphs_past_the_face)
{
    // 0x41 and 0xE7 name glyphs of a 4-glyph face; 0x42 and 0x8D name 200
    // and 255. 0x8D (c cedilla) goes, and the character keeps no glyph.
    const bytes cmap = cmap_tbl({{1, 0, fmt0({{0x41, 1}, {0x42, 200}, {0x43, 3}, {0x8D, 255}})}});
    mac_map m;
    const rdr v{cmap.data(), cmap.size()};
    ASSERT_EQ(make_mac_map(v, read_recs(v), 4, m), mm_ok);
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (const uni_pair &p : m.pairs)
        got.push_back({p.uni, p.glyph});
    EXPECT_EQ(got, (std::vector<std::pair<uint16_t, uint16_t>>{{0x41, 1}, {0x43, 3}}));
    // Glyph 3 is the last of four and stays. The codes with glyph 0 do not count as dropped, just
    // the two that named 200 and 255.
    EXPECT_EQ(m.dropped, 2u);
}

TEST(find_fmt12, first_full_repertoire_subtable)
{
    // Format 12 of one group: U+10000..U+10002 from glyph 5.
    bytes g12;
    // 0x000C0000 is the 16-bit format 12 followed by a reserved 0. The length 28 is a 16-byte
    // header and one group of 12 bytes: first code, last code, first glyph.
    for (uint32_t v : {0x000C0000u, 28u, 0u, 1u, 0x10000u, 0x10002u, 5u})
        add32(g12, v);
    bytes short_len = g12;
    short_len[7] = 27;   // one byte short of its one group
    bytes f13 = g12;
    f13[1] = 13;
    const bytes f4 = cmap4({{0xFFFF, 0xFFFF, 1, 0}});
    // The first subtable lies behind a 4-byte header and 8 bytes for each record, at 12 with one
    // record and at 20 with two; the second follows the first directly. A format 12 subtable with
    // a wrong length is reported as f12_broken, not as f12_none.
    struct {
        const char *what;
        bytes cmap;
        f12_res res;
        size_t at;   // the subtable's offset in the table, when found
    } cases[] = {
        {"(3,10) after a (3,1)", cmap_tbl({{3, 1, f4}, {3, 10, g12}}), f12_found, 20 + f4.size()},
        {"(0,4)", cmap_tbl({{0, 4, g12}}), f12_found, 12},
        {"(0,6) of format 13 passed over for a later (3,10)",
         cmap_tbl({{0, 6, f13}, {3, 10, g12}}), f12_found, 20 + f13.size()},
        {"format 12 under (3,1) is not one", cmap_tbl({{3, 1, g12}}), f12_none, 0},
        {"groups beyond its length", cmap_tbl({{0, 4, short_len}}), f12_broken, 0},
        {"length past the table", [&] { bytes b = cmap_tbl({{3, 10, g12}}); b.pop_back(); return b; }(),
         f12_broken, 0},
    };
    for (const auto &c : cases) {
        rdr sub{};
        const rdr t{c.cmap.data(), c.cmap.size()};
        EXPECT_EQ(find_fmt12(t, read_recs(t), sub), c.res) << c.what;
        if (c.res == f12_found) {
            // sub has to be a view into the given table, not a copy, and end where the subtable's
            // own length of 28 ends.
            EXPECT_EQ(sub.p, t.p + c.at) << c.what;
            EXPECT_EQ(sub.n, 28u) << c.what;
        }
    }
}
