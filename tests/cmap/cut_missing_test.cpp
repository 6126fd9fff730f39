// Carried subtables cut to the glyphs the face has: what a reader of the
// rewrite maps is what the input mapped, less the codes naming glyphs past
// the face, in a well-formed subtable.
#include <array>
#include <map>
#include "cmap/cut_missing.h"
#include "cmap/sub_walk.h"
#include "support/font_kit.h"
#include "support/inproc.h"
#include <gtest/gtest.h>

namespace {
using code_map = std::map<uint32_t, uint16_t>;

// Every code a format 4 subtable maps to a glyph other than 0, U+FFFF too.
code_map read4(const bytes &b)
{
    code_map m;
    const rdr t{b.data(), b.size()};
    // Glyph 0 means no mapping, so codes that reach it stay out of the map and an absent code
    // compares equal to one mapped to 0.
    walk_fmt4(t, 0, [&](uint32_t c, uint16_t g) {
        if (g)
            m[c] = g;
    });
    // The walk stops ahead of a closing segment; a reader of the glyph it
    // names (OTS) does not.
    const uint16_t x2 = at16(b, 6);
    // The end codes start at byte 14. The start codes follow them after a 2-byte pad, then come
    // the deltas and the range offsets, each array x2 bytes long.
    const size_t last = x2 / 2 - 1, ends = 14, starts = ends + x2 + 2;
    if (at16(b, ends + 2 * last) == 0xFFFF && at16(b, starts + 2 * last) == 0xFFFF) {
        const uint16_t delta = at16(b, starts + x2 + 2 * last), ro = at16(b, starts + 2 * x2 + 2 * last);
        // The sum wraps at 16 bits: the usual delta of 1 gives glyph 0, so nothing is recorded,
        // while a delta of 0 gives glyph 65535.
        uint16_t g = uint16_t(0xFFFF + delta);
        if (ro) {
            // A range offset counts from its own position. The segment starts at the very code
            // looked up, so no code index is added.
            const size_t p = starts + 2 * x2 + 2 * last + ro;
            // An array entry past the end of the subtable, or one holding 0, counts as unmapped,
            // and the delta is added only to a nonzero entry.
            g = p + 2 <= b.size() && at16(b, p) ? uint16_t(at16(b, p) + delta) : 0;
        }
        if (g)
            m[0xFFFF] = g;
    }
    return m;
}

void well_formed4(const bytes &b, const char *what)
{
    ASSERT_GE(b.size(), 16u) << what;
    EXPECT_EQ(at16(b, 0), 4) << what;
    EXPECT_EQ(at16(b, 2), b.size()) << what;
    const uint16_t x2 = at16(b, 6), n = x2 / 2;
    uint16_t p = 1, sel = 0;
    // Finds the largest power of two not above n and its exponent. For n = 3 that is p = 2 and sel
    // = 1, so the search fields must read 4, 1 and 6 - 4 = 2.
    while (2 * p <= n) {
        p *= 2;
        sel++;
    }
    EXPECT_EQ(at16(b, 8), 2 * p) << what;
    EXPECT_EQ(at16(b, 10), sel) << what;
    EXPECT_EQ(at16(b, 12), x2 - 2 * p) << what;
    const size_t ends = 14, starts = ends + x2 + 2;
    uint32_t prev_end = 0;
    for (size_t i = 0; i < n; i++) {
        const uint16_t end = at16(b, ends + 2 * i), start = at16(b, starts + 2 * i);
        EXPECT_LE(start, end) << what << " segment " << i;
        // The first segment may start at code 0, which would fail a comparison with the initial
        // prev_end.
        if (i) {
            EXPECT_GT(start, prev_end) << what << " segment " << i;
        }
        prev_end = end;
    }
    EXPECT_EQ(at16(b, ends + 2 * (n - 1)), 0xFFFF) << what;
}
}

TEST(cut_fmt4, leaves_out_exactly_the_codes_past_the_face)
{
    struct {
        const char *what;
        bytes sub;
        // Glyph count of the face: glyphs 0 to ng - 1 exist. In the second case the segment names
        // glyphs 3 to 97, so ng = 80 loses 80 to 97, which is 18 codes.
        uint32_t ng;
        uint64_t dropped;
    } cases[] = {
        {"sound: carried as it is",
         cmap4({{0x20, 0x7E, 0xFFE3, 0}, {0xFFFF, 0xFFFF, 1, 0}}), 98, 0},
        {"a delta segment cut at its end",
         cmap4({{0x20, 0x7E, 0xFFE3, 0}, {0xFFFF, 0xFFFF, 1, 0}}), 80, 18},
        // 0x41..0x5A to glyphs 65532..65535, 0..21: the wrap splits it.
        {"a delta segment split around codes that wrap",
         cmap4({{0x41, 0x5A, 0xFFBB, 0}, {0xFFFF, 0xFFFF, 1, 0}}), 65534, 2},
        {"a glyph array cut at both ends and zeroed inside",
         cmap4({{0x30, 0x35, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {200, 1, 201, 2, 3, 250}), 10, 3},
        {"a glyph array with a delta",
         cmap4({{0x30, 0x32, 100, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {1, 0, 200}), 110, 1},
        {"a glyph array wholly past the face",
         cmap4({{0x30, 0x31, 0, 6}, {0x40, 0x41, 0xFFD0, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {90, 91}), 20,
         2},
        {"the closing segment naming glyph 65535",
         cmap4({{0x20, 0x21, 0xFFE3, 0}, {0xFFFF, 0xFFFF, 0, 0}}), 258, 1},
        {"the last segment runs to U+FFFF", cmap4({{0xFFF0, 0xFFFF, 0x10, 0}}), 12, 4},
        {"no closing segment, sound", cmap4({{0x20, 0x21, 0xFFE3, 0}}), 258, 0},
        {"a glyph past the face and the arrays past the view",
         cmap4({{0x30, 0x33, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {5, 300}), 10, 1},
    };
    for (const auto &c : cases) {
        const code_map in = read4(c.sub);
        sub_cut r;
        // Run under inproc so that a conversion error is caught and its text shown, rather than r
        // being compared unfilled.
        const inproc_res run = inproc([&](logbuf &) { r = cut_fmt4(rdr{c.sub.data(), c.sub.size()}, c.ng); });
        ASSERT_FALSE(run.ended) << c.what << ": " << run.out;
        EXPECT_EQ(r.dropped, c.dropped) << c.what;
        // With nothing dropped the result holds no bytes, so there is no rewrite to parse.
        if (c.dropped == 0) {
            EXPECT_TRUE(r.sub.empty()) << c.what;
            continue;
        }
        well_formed4(r.sub, c.what);
        // The expected map is the input's own reading less the glyphs at or past ng, so the
        // rewrite is free to arrange its segments differently.
        code_map want;
        for (const auto &[code, g] : in)
            if (g < c.ng)
                want[code] = g;
        EXPECT_EQ(read4(r.sub), want) << c.what;
        EXPECT_EQ(at16(r.sub, 4), at16(c.sub, 4)) << c.what << ": language";
    }
}

TEST(cut_fmt4, a_rewrite_past_64_kib_ends_the_run)
{
    // 2,000 segments of 32 codes share one glyph array of 32 entries, one
    // of them past the face: 16 KB that a rewrite spells out as 144 KB.
    constexpr uint16_t n = 2001;
    std::vector<seg> segs;
    // Segment i has n - i range offset words from its own to the end of that array, so 2 * (n - i)
    // lands every segment on ids[0].
    for (uint16_t i = 0; i + 1 < n; i++)
        segs.push_back({uint16_t(32 * i), uint16_t(32 * i + 31), 0, uint16_t(2 * (n - i))});
    segs.push_back({0xFFFF, 0xFFFF, 1, 0});
    std::vector<uint16_t> ids(32, 1);
    // With 10 glyphs in the face, this entry puts one code to drop in each of the 2,000 segments.
    ids[5] = 900;
    const bytes sub = cmap4(segs, ids);
    const inproc_res run = inproc([&](logbuf &) { cut_fmt4(rdr{sub.data(), sub.size()}, 10); });
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.out, "error : converted cmap outgrows format 4\n");
}

TEST(cut_fmt12, groups_cut_to_the_glyphs_of_the_face)
{
    // Builds a format 12 subtable from groups of first code, last code and first glyph; the length
    // is the 16-byte header plus 12 bytes a group.
    auto fmt12 = [](const std::vector<std::array<uint32_t, 3>> &groups) {
        bytes b;
        add16(b, 12);
        add16(b, 0);
        add32(b, 16 + 12 * uint32_t(groups.size()));
        add32(b, 7);   // language
        add32(b, uint32_t(groups.size()));
        for (const auto &g : groups)
            for (uint32_t v : g)
                add32(b, v);
        return b;
    };
    struct {
        const char *what;
        bytes sub;
        // With ng = 50, the group from glyph 3 keeps glyphs 3 to 49, codes 0x20 to 0x4E. That
        // drops 48 codes, and the 3 of the second group make 51.
        uint32_t ng;
        uint64_t dropped;
        bytes want;
    } cases[] = {
        {"sound", fmt12({{0x20, 0x7E, 3}, {0x10000, 0x10002, 100}}), 103, 0, {}},
        {"a group cut, one past the face left out",
         fmt12({{0x20, 0x7E, 3}, {0x10000, 0x10002, 100}}), 50, 51,
         fmt12({{0x20, 0x4E, 3}})},
        {"a group to the end of the code space", fmt12({{0x20, 0xFFFFFFFF, 1}}), 5, 0xFFFFFFFFull - 0x20 + 1 - 4,
         fmt12({{0x20, 0x23, 1}})},
    };
    for (const auto &c : cases) {
        const sub_cut r = cut_fmt12(rdr{c.sub.data(), c.sub.size()}, c.ng);
        EXPECT_EQ(r.dropped, c.dropped) << c.what;
        // Compares whole subtables byte for byte, so the length, the language 7 and the group
        // count must be right too; an empty want means no rewrite.
        EXPECT_EQ(r.sub, c.want) << c.what;
    }
}
