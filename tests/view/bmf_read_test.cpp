// Files written by the converter read back glyph for glyph, and damaged
// files refused with a reason.
#include "bmf_out/bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "view_kit.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Codes A-F on glyphs 3-8: odd widths, a row wider than a byte, bearings
// left of the origin and below the baseline, a blank image.
const glyph_img g_a = img_of({".#.#.", "#####", "#...#", "....."}, -1, 3, 6, 8);
// Shares g_a's size, bearings and advances because the 8-pixel strike stores both in one format 2
// range. Inking only the first and last pixels shows up a shift at either end of the bits.
const glyph_img g_b = img_of({"#....", ".....", ".....", "....#"}, -1, 3, 6, 8);
// 17 pixels wide, so the second row starts at bit 17 of the packed source, in the middle of a
// byte.
const glyph_img g_c = img_of({"#.#.#.#.#.#.#.#.#", ".##############.#"}, 2, 1, 19, 8);
const glyph_img g_d = img_of({"...", "...", "..."}, 0, 3, 4, 8);
const glyph_img g_e = img_of({"##", "#.", ".#"}, 0, -1, 3, 8);
const glyph_img g_f = img_of({"#"}, 0, 0, 2, 0);

// Both strikes hold the same six glyphs but group them differently: two ranges at 8 pixels, with A
// and B sharing metrics, and a single range at 12 where each image keeps its own.
const std::vector<strike_src> strikes = {
    {8, {{2, 5, 3, 4, {g_a, g_b}}, {1, 7, 5, 8, {g_c, g_d, g_e, g_f}}}},
    {12, {{1, 7, 3, 8, {g_a, g_b, g_c, g_d, g_e, g_f}}}},
};

// Converts the fixture font in s and returns the run's output lines.
run_res convert(const scratch &s, const bytes &font)
{
    // The run has s.dir as its working directory, so the relative names resolve there and the
    // results appear as out_ plus the strike size, such as out_8.
    write_file(s / "in.mac", font);
    return run_gw({"-be", "in.mac", "out"}, s.dir);
}

TEST(bmf_read, reads_back_every_glyph_of_the_converter)
{
    scratch s;
    ASSERT_EQ(convert(s, font_of(cmap_run(0x41, 0x46, 3), strikes)).last(), "complete");
    for (const strike_src &st : strikes) {
        SCOPED_TRACE("strike " + std::to_string(st.ppem));
        std::vector<unsigned char> buf;
        bmf_font f;
        std::string err;
        ASSERT_TRUE(read_bmf(s / ("out_" + std::to_string(st.ppem)), buf, f, err)) << err;
        EXPECT_EQ(f.size, st.ppem);
        EXPECT_EQ(f.family, "Kit");
        // The blank D counts too: a glyph without ink must still have a record.
        EXPECT_EQ(f.glyphs.size(), 6u);
        for (const index_sub &sub : st.subs)
            for (int gid = sub.first; gid <= sub.last; gid++) {
                // Undoes the cmap, which maps 0x41 to glyph 3: glyph 5 gives 0x43, the letter C.
                const uint16_t code = uint16_t(0x41 + gid - 3);
                SCOPED_TRACE("code " + std::to_string(code));
                const glyph_img &img = sub.images[gid - sub.first];
                // A format 2 range has the metrics of its first image throughout.
                const glyph_img &m = sub.ifmt == 2 ? sub.images[0] : img;
                const bmf_glyph *g = bmf_find(f, code);
                ASSERT_NE(g, nullptr);
                bool full = false;
                // glyph_ink sets full, so it must run before the next check. For the blank D both
                // sets are empty and full stays true.
                EXPECT_EQ(glyph_ink(*g, full), src_ink(img, m));
                EXPECT_TRUE(full);
                EXPECT_EQ(g->hadv, m.ha);
                EXPECT_EQ(g->vadv, m.va);
            }
        // One past the last mapped code, so the lookup must end with null and not return a
        // neighbour.
        EXPECT_EQ(bmf_find(f, 0x47), nullptr);
    }
}

// The sample font's strikes are one pixel font at scales 1, 2 and 3, so each
// larger strike must be the 8-pixel one with every pixel scaled.
TEST(bmf_read, sample_strikes_are_the_same_font_scaled)
{
    scratch s;
    run_res r = convert(s, read_file(GW_SAMPLE));
    ASSERT_EQ(r.last(), "complete");
    // A find result of 0 accepts only lines that begin with the words, not lines that mention them
    // later.
    EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(),
                            [](const std::string &l) { return l.find("not supported") == 0; }),
              0);
    std::vector<unsigned char> b8;
    bmf_font f8;
    std::string err;
    ASSERT_TRUE(read_bmf(s / "out_8", b8, f8, err)) << err;
    EXPECT_EQ(f8.glyphs.size(), 95u);
    EXPECT_NE(bmf_find(f8, 0x7E), nullptr); // the range stored as (3,1)
    for (int k : {2, 3}) {
        std::vector<unsigned char> buf;
        bmf_font f;
        ASSERT_TRUE(read_bmf(s / ("out_" + std::to_string(8 * k)), buf, f, err)) << err;
        EXPECT_EQ(f.glyphs.size(), 95u);
        EXPECT_EQ(f.size, 8 * k);
        // With equal glyph counts checked above, finding each 8-pixel code in the larger strike
        // also rules out extra codes there.
        for (const bmf_glyph &g8 : f8.glyphs) {
            SCOPED_TRACE("scale " + std::to_string(k) + " code " + std::to_string(g8.code));
            const bmf_glyph *g = bmf_find(f, g8.code);
            ASSERT_NE(g, nullptr);
            bool full8 = false, full = false;
            px_set want;
            // Each inked pixel becomes a k by k block. Multiplying before adding the offset also
            // holds left of the origin and above the baseline: at k = 2, (-1, -3) covers x -2..-1
            // and y -6..-5.
            for (auto [x, y] : glyph_ink(g8, full8))
                for (int dy = 0; dy < k; dy++)
                    for (int dx = 0; dx < k; dx++)
                        want.insert({k * x + dx, k * y + dy});
            EXPECT_EQ(glyph_ink(*g, full), want);
            EXPECT_EQ(g->hadv, k * g8.hadv);
        }
    }
}

// Stores the high byte first, as the file does. Overwrites in place and never grows b, so off + 1
// must lie inside it.
void put16(std::vector<unsigned char> &b, size_t off, uint16_t v)
{
    b[off] = uint8_t(v >> 8), b[off + 1] = uint8_t(v);
}

void put32(std::vector<unsigned char> &b, size_t off, uint32_t v)
{
    put16(b, off, uint16_t(v >> 16)), put16(b, off + 2, uint16_t(v));
}

// Byte offset of hash slot s in the file: the table starts right after the header, and its slots
// have a fixed length.
size_t slot_at(const bmf_font &f, uint32_t s)
{
    return f.hdr_len + size_t(bmf_slot_len) * s;
}

// A negative slot_glyph entry marks a free slot. The table must have one, since nothing else ends
// the loop.
uint32_t first_free(const bmf_font &f)
{
    uint32_t s = 0;
    while (f.slot_glyph[s] >= 0)
        s++;
    return s;
}

// Compares offsets instead of taking the last element, so the order of glyphs doesn't matter.
// Needs at least one glyph.
const bmf_glyph &last_rec(const bmf_font &f)
{
    const bmf_glyph *l = &f.glyphs[0];
    for (const bmf_glyph &g : f.glyphs)
        l = g.off > l->off ? &g : l;
    return *l;
}

// One way to spoil a valid file. cut edits the bytes in place, finding its targets through the
// font parsed from those bytes before the damage; says pins down which check must refuse the
// result.
struct damage {
    // Also the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    std::function<void(std::vector<unsigned char> &, const bmf_font &)> cut;
    const char *says; // part of the one error line
};

// Runs from whole-file and header damage through the hash slots to the glyph records. Each case
// should leave the checks that come before its own satisfied, or another message will turn up. In
// advance_nan, 0x7FC00000 is a NaN as an IEEE single.
const damage damages[] = {
    {"empty", [](auto &b, auto &) { b.clear(); }, "not a bmf file"},
    {"truncated_header", [](auto &b, auto &) { b.resize(20); }, "truncated header"},
    {"truncated_names", [](auto &b, auto &) { b.resize(bmf_fixed_hdr + 2); }, "family name"},
    {"bad_magic", [](auto &b, auto &) { b[0] = 'M'; }, "not a bmf file: magic"},
    {"bad_constant", [](auto &b, auto &) { put16(b, bmf_h_const, 0x0301); }, "constant"},
    {"header_length", [](auto &b, auto &f) { put32(b, bmf_h_len, f.hdr_len + 1); },
     "bad header: length"},
    {"name_not_ended", [](auto &b, auto &f) { b[bmf_fixed_hdr + f.family.size()] = 'x'; },
     "family name"},
    {"mask_not_power", [](auto &b, auto &) { put16(b, bmf_h_mask, 5); }, "hash mask"},
    {"truncated_hash", [](auto &b, auto &f) { b.resize(f.hdr_len + 8); }, "truncated hash table"},
    {"slot_past_end",
     [](auto &b, auto &f) { put32(b, slot_at(f, f.glyphs[0].slot), uint32_t(b.size()) + 100); },
     "outside the glyph area"},
    {"slot_into_table", [](auto &b, auto &f) { put32(b, slot_at(f, f.glyphs[0].slot), f.hdr_len); },
     "outside the glyph area"},
    {"slot_mid_record",
     [](auto &b, auto &f) { put32(b, slot_at(f, f.glyphs[0].slot), f.glyphs[0].off + 4); },
     "no glyph record"},
    {"record_overruns",
     [](auto &b, auto &f) {
         // Uses the record nearest the end, so that the larger box, 0..254 or 255 pixels each way,
         // meets the end of the file and not another record.
         const size_t o = last_rec(f).off;
         put16(b, o + rec_left, 0), put16(b, o + rec_top, 0);
         put16(b, o + rec_right, 254), put16(b, o + rec_bottom, 254);
     },
     "the file ends"},
    {"truncated_record", [](auto &b, auto &f) { b.resize(last_rec(f).off + rec_pix - 1); },
     "runs past the end"},
    {"box_inverted",
     [](auto &b, auto &f) {
         put16(b, last_rec(f).off + rec_left, 3);
         put16(b, last_rec(f).off + rec_right, 1);
     },
     "has the box"},
    {"advance_nan", [](auto &b, auto &f) { put32(b, f.glyphs[0].off + rec_hadv, 0x7FC00000); },
     "advances"},
    {"record_grows_into_next", [](auto &b, auto &f) { put16(b, f.area_off + rec_bottom, 39); },
     "overlaps"},
    {"two_slots_one_record",
     [](auto &b, auto &f) {
         // Copies the whole slot, offset included, so two slots claim the same record.
         const size_t from = slot_at(f, f.glyphs[0].slot), to = slot_at(f, first_free(f));
         std::copy(b.begin() + from, b.begin() + from + bmf_slot_len, b.begin() + to);
     },
     "overlaps"},
    // The entry moved to a slot that the probe from its hash never reaches.
    {"probe_misses",
     [](auto &b, auto &f) {
         const bmf_glyph &g = f.glyphs[0];
         const size_t from = slot_at(f, g.slot), to = slot_at(f, first_free(f));
         std::copy(b.begin() + from, b.begin() + from + bmf_slot_len, b.begin() + to);
         // Freed only after the copy, which reads these bytes. The probe for this code starts here
         // and now stops at once, though the entry still exists elsewhere.
         put32(b, from, bmf_free_slot);
         put16(b, from + bmf_s_code, 0);
     },
     "is not found from its hash"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of damage.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const damage &d, std::ostream *os)
{
    *os << d.name;
}

class bmf_damaged : public testing::TestWithParam<damage>
{
};

// Converts and parses a good file, damages it, then demands the same refusal from the reader in
// memory and from bmfview on disk.
TEST_P(bmf_damaged, is_refused_with_one_line)
{
    scratch s;
    ASSERT_EQ(convert(s, font_of(cmap_run(0x41, 0x46, 3), strikes)).last(), "complete");
    std::vector<unsigned char> buf;
    bmf_font f;
    std::string err;
    ASSERT_TRUE(read_bmf(s / "out_8", buf, f, err)) << err;
    // probe_misses empties this slot and relies on it being the first one probed.
    ASSERT_EQ(f.glyphs[0].slot, bmf_hash(f.glyphs[0].code, f.mask)); // no collision
    GetParam().cut(buf, f);
    write_file(s / "bad", bytes(buf.begin(), buf.end()));

    bmf_font g;
    // Uses a fresh font, and takes the size after cut, which may have shortened buf.
    EXPECT_FALSE(bmf_read(rdr{buf.data(), buf.size()}, g, err));
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    view_res r = run_view({"bad"}, s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Comparing the whole text proves that there is a single line and that the program passes on
    // the reader's reason unchanged.
    EXPECT_EQ(r.err, "bmfview: bad: " + err + "\n");
}

INSTANTIATE_TEST_SUITE_P(cases, bmf_damaged, testing::ValuesIn(damages),
                         [](const auto &i) { return std::string(i.param.name); });
} // namespace
