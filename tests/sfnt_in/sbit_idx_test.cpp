// The index subtables: where each glyph's image lies in every format, and
// how damaged subtables and offsets are refused without reading outside.
#include "sfnt_in/sbit_idx.h"
#include <gtest/gtest.h>
#include <random>
#include "sfnt_in/sbit_img.h"
#include "bmf_out/bits_kit.h"

using namespace bits_kit;

namespace {
// A glyph whose image is recognisable by its bytes: a 1-bit w x 1 row of
// the glyph's number.
pic row_pic(int g)
{
    // The pixels are the bits of g from the highest down, so g = 5 gives 0 0 0 0 0 1 0 1. The
    // advance carries the same number, which lets a test tell whose metrics it got. Both hold 8
    // bits, so g must stay below 256 to be told apart.
    pic p;
    p.w = 8;
    p.h = 1;
    p.hadv = uint8_t(g);
    for (int x = 0; x < 8; x++)
        p.px.push_back(uint8_t(g >> (7 - x) & 1));
    return p;
}

// One strike built into its two tables and read back. The tables are kept as plain byte vectors so
// that a test can patch or cut them and then parse the subtable again.
struct one {
    bytes bloc, bdat;
    strike_bits s;
    // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor. A failed read is therefore recorded but construction goes on, and tests check
    // the subtable's err themselves.
    one(const strike_def &src)
    {
        build(std::vector<strike_def>{src}, bloc, bdat);
        EXPECT_TRUE(read_strike(rdr{bloc.data(), bloc.size()}, rdr{bdat.data(), bdat.size()}, 0, s));
    }
    // The view is made anew at each call, so it follows a resize of the vector. A view taken
    // before the resize would keep the old length.
    rdr bl() const { return rdr{bloc.data(), bloc.size()}; }
    rdr bd() const { return rdr{bdat.data(), bdat.size()}; }
    // The offset of the index subtable k in bloc.
    uint32_t sub_off(int k) const { return bloc_sub_off(bloc, 0, k); }
};

// Copies the viewed bytes so that EXPECT_EQ compares contents.
bytes view_bytes(rdr r)
{
    return bytes(r.p, r.p + r.n);
}
}

TEST(eblc_idx, every_format_finds_each_glyph_of_its_range_and_no_other)
{
    struct fmt_case {
        uint16_t ifmt, imgfmt;
        bool sparse_none;   // the format can leave a glyph without an image
    };
    // Format 2 stores one size for a dense range and has no way to mark a gap, hence false in both
    // of its rows.
    const fmt_case cases[] = {{1, 7, true}, {2, 5, false}, {3, 7, true}, {4, 7, true},
                              {5, 5, true}, {1, 2, true},  {2, 7, false}};
    for (const fmt_case &c : cases) {
        sub_src x{c.ifmt, c.imgfmt, 3, 9, {}};
        for (int g = 3; g <= 9; g++) {
            x.imgs.push_back(row_pic(g));
            // Gaps at the first glyph of the range and in its middle: the glyphs after them must
            // still be matched with their own images.
            x.imgs.back().none = c.sparse_none && (g == 3 || g == 6);
        }
        one f(strike_def{{x}});
        const idx_sub &s = f.s.subs[0];
        ASSERT_EQ(s.err, sbit_ok) << c.ifmt;
        // Three glyphs on either side of the range 3..9 are asked for too, and must give sbit_none
        // and not a neighbour's image.
        for (int g = 0; g <= 12; g++) {
            rdr img;
            const sbit_err e = idx_find(s, f.bd(), uint16_t(g), img);
            if (g < 3 || g > 9 || (c.sparse_none && (g == 3 || g == 6))) {
                EXPECT_EQ(e, sbit_none) << c.ifmt << " glyph " << g;
                continue;
            }
            ASSERT_EQ(e, sbit_ok) << c.ifmt << " glyph " << g;
            // The expected bytes are encoded afresh from the picture, whose list starts at glyph
            // 3, so glyph 9 is entry 6.
            EXPECT_EQ(view_bytes(img), image(x.imgs[size_t(g - 3)], c.imgfmt, 1))
                << c.ifmt << " glyph " << g;
        }
    }
}

TEST(eblc_idx, constant_size_formats_place_glyph_k_at_k_times_the_size)
{
    // First glyph 3, imageSize 10: glyph 5 at imageDataOffset + 20.
    for (uint16_t ifmt : {2, 5}) {
        // The last value sets imageSize to 10, though a row of 8 pixels fills one byte. The step
        // between glyphs must thus come from the subtable and not from the picture.
        sub_src x{ifmt, 5, 3, 7, {}, 10};
        for (int g = 3; g <= 7; g++)
            x.imgs.push_back(row_pic(g));
        one f(strike_def{{x}});
        const idx_sub &s = f.s.subs[0];
        ASSERT_EQ(s.err, sbit_ok);
        EXPECT_EQ(s.image_size, 10u);
        EXPECT_EQ(s.m.hadv, 3) << "the metrics of the range are the first glyph's";
        rdr img;
        ASSERT_EQ(idx_find(s, f.bd(), 5, img), sbit_ok);
        // Subtracting the pointers works because the image is a view into bdat and not a copy.
        EXPECT_EQ(img.p - f.bdat.data(), ptrdiff_t(s.image_off + 20));
        EXPECT_EQ(img.n, 10u);
    }
}

TEST(eblc_idx, sparse_formats_search_whatever_order_their_ids_are_in)
{
    // 200 ids of glyphs 0, 3, 6, ... in a range 0..600, then shuffled: every
    // lookup ends within its probes, inside the tables.
    for (uint16_t ifmt : {4, 5}) {
        sub_src x{ifmt, ifmt == 4 ? uint16_t(7) : uint16_t(5), 0, 600, {}, 1};
        for (int g = 0; g <= 600; g++) {
            // The remainder keeps the number within the 8 bits of the row.
            x.imgs.push_back(row_pic(g % 251));
            // Multiples of 3 from 0 to 597 make the 200 ids. Glyph 600 is left out, so the range
            // ends in a glyph that lies past the last id and must not be found.
            x.imgs.back().none = g % 3 != 0 || g > 597;
        }
        one f(strike_def{{x}});
        const idx_sub &s = f.s.subs[0];
        ASSERT_EQ(s.err, sbit_ok);
        ASSERT_EQ(s.num, 200u);
        for (int g = 0; g <= 600; g++) {
            rdr img;
            EXPECT_EQ(idx_find(s, f.bd(), uint16_t(g), img), g % 3 || g > 597 ? sbit_none : sbit_ok)
                << g;
        }
        // The same ids out of order.
        const int stride = ifmt == 4 ? 4 : 2, at = ifmt == 4 ? 12 : 24;
        // Seeded with the format number, so the shuffle is the same on every run.
        std::mt19937 rng(ifmt);
        const uint32_t o = f.sub_off(0) + uint32_t(at);
        // A Fisher-Yates shuffle over entries 0 to 199. Format 4's closing pair, entry 200, stays
        // in place, as it only gives the end of the last image.
        for (int i = 199; i > 0; i--) {
            const size_t j = rng() % uint32_t(i + 1);
            for (int b = 0; b < stride; b++)
                std::swap(f.bloc[o + size_t(stride) * i + b], f.bloc[o + size_t(stride) * j + b]);
        }
        idx_sub t;
        // Reading does not reject unsorted ids, so the lookups below have to cope with them.
        ASSERT_EQ(read_idx(f.bl(), f.sub_off(0), 0, 600, t), sbit_ok);
        // Format 4's lengths now come from the wrong neighbours: they may run
        // backwards, but never out of bdat.
        int found = 0;
        for (int g = 0; g <= 600; g++) {
            rdr img;
            const sbit_err e = idx_find(t, f.bd(), uint16_t(g), img);
            // sbit_bdat is not accepted: the offsets are still ones the builder wrote, so even a
            // wrong pairing can only run backwards.
            ASSERT_TRUE(e == sbit_ok || e == sbit_none || e == sbit_offsets) << g;
            // Counts the ids the search hit, with or without a usable image. Ids that a search
            // misses because of the disorder are allowed, but not more hits than there are ids.
            found += e != sbit_none;
            EXPECT_LE(found, 200);
        }
        // Without this, a search that found nothing at all would pass the loop.
        EXPECT_GT(found, 0);
    }
}

TEST(eblc_idx, damaged_subtables_are_refused_with_their_reason)
{
    sub_src base{1, 7, 3, 9, {}};
    for (int g = 3; g <= 9; g++)
        base.imgs.push_back(row_pic(g));
    struct dmg_case {
        const char *what;
        uint16_t ifmt, imgfmt;
        int cut;                 // bytes of bloc dropped from its end
        uint16_t first, last;    // for read_idx
        uint32_t num;            // formats 4, 5: numGlyphs written over (0 keeps it)
        sbit_err want;
    };
    // The huge counts aim at 32-bit overflow. Format 4 needs one pair of 4 bytes more than its
    // count, so 0x40000000 would come to 4 bytes and 0xFFFFFFFF to 0 if the product wrapped, and
    // both would seem to fit.
    const dmg_case cases[] = {
        {"last glyph before first", 1, 7, 0, 9, 3, 0, sbit_range},
        {"index format 6", 6, 7, 0, 3, 9, 0, sbit_fmt},
        {"index format 0", 0, 7, 0, 3, 9, 0, sbit_fmt},
        {"format 1 offsets cut", 1, 7, 4, 3, 9, 0, sbit_bloc},
        {"format 1 range wider than its offsets", 1, 7, 0, 3, 60, 0, sbit_bloc},
        {"format 3 offsets cut", 3, 7, 4, 3, 9, 0, sbit_bloc},
        {"format 2 metrics cut", 2, 5, 4, 3, 9, 0, sbit_bloc},
        {"format 4 pairs cut", 4, 7, 4, 3, 9, 0, sbit_bloc},
        {"format 4 count beyond bloc", 4, 7, 0, 3, 9, 0x40000000, sbit_bloc},
        {"format 4 count of 2^32 - 1", 4, 7, 0, 3, 9, 0xFFFFFFFF, sbit_bloc},
        {"format 5 ids cut", 5, 5, 4, 3, 9, 0, sbit_bloc},
        {"format 5 count beyond bloc", 5, 5, 0, 3, 9, 0xFFFFFFFF, sbit_bloc},
        {"header cut", 1, 7, 1000, 3, 9, 0, sbit_bloc},
    };
    for (const dmg_case &c : cases) {
        sub_src x = base;
        // Formats 0 and 6 are built as format 1, and only the number in the header is written over
        // afterwards.
        x.ifmt = c.ifmt == 0 || c.ifmt == 6 ? 1 : c.ifmt;
        x.imgfmt = c.imgfmt;
        one f(strike_def{{x}});
        const uint32_t so = f.sub_off(0);
        if (c.ifmt == 0 || c.ifmt == 6)
            put16(f.bloc, so, c.ifmt);
        if (c.num)
            put32(f.bloc, so + (c.ifmt == 4 ? 8 : 20), c.num);
        // The subtable is the last thing in bloc: cut from its end.
        const size_t end = f.bloc.size();
        // A cut longer than the subtable, as in the last case, leaves 4 bytes of its 8-byte
        // header.
        f.bloc.resize(c.cut >= int(end - so) ? so + 4 : end - size_t(c.cut));
        idx_sub s;
        EXPECT_EQ(read_idx(f.bl(), so, c.first, c.last, s), c.want) << c.what;
        EXPECT_EQ(s.err, c.want) << c.what;
        rdr img;
        // Glyph 5 lies in most of the ranges given, yet the lookup must return the stored reason
        // and not sbit_none.
        EXPECT_EQ(idx_find(s, f.bd(), 5, img), c.want) << c.what << ": no lookup in it";
        if (c.want == sbit_fmt) {
            EXPECT_EQ(s.ifmt, c.ifmt) << c.what << ": the header is there to be named";
            EXPECT_EQ(s.imgfmt, c.imgfmt) << c.what;
        }
    }
}

TEST(eblc_idx, damaged_offsets_give_no_image_outside_bdat)
{
    struct off_case {
        const char *what;
        uint16_t ifmt;
        int entry;          // the offset or pair changed; -1 imageSize, -2 imageDataOffset
        uint32_t value;
        sbit_err want;      // for glyph 5
    };
    // Entry 3 is where glyph 5 ends, entry 2 where it starts. An image here is 8 bytes of metrics
    // and one of pixels, so glyph 5 starts at 18: an end of 18 means empty, and 0 runs backwards.
    // With a size of 0x80000000 glyph 5 would start at 2 x 0x80000000, which wraps to 0 in 32 bits
    // and must still be refused.
    const off_case cases[] = {
        {"format 1 offsets backwards", 1, 3, 0, sbit_offsets},
        {"format 1 offset beyond bdat", 1, 3, 0xFFFFFF00, sbit_bdat},
        {"format 1 equal offsets", 1, 3, 18, sbit_none},
        {"format 3 offsets backwards", 3, 3, 0, sbit_offsets},
        {"format 3 offset beyond bdat", 3, 3, 0xFFFF, sbit_bdat},
        {"format 4 offsets backwards", 4, 3, 0, sbit_offsets},
        {"format 4 offset beyond bdat", 4, 3, 0xFFFF, sbit_bdat},
        {"format 2 size beyond bdat", 2, -1, 0x80000000, sbit_bdat},
        {"format 5 size beyond bdat", 5, -1, 0x80000000, sbit_bdat},
        {"format 2 image offset beyond bdat", 2, -2, 0xFFFFFFFF, sbit_bdat},
        {"format 1 image offset beyond bdat", 1, -2, 0xFFFFFFFF, sbit_bdat},
    };
    for (const off_case &c : cases) {
        sub_src x{c.ifmt, c.ifmt == 2 || c.ifmt == 5 ? uint16_t(5) : uint16_t(7), 3, 9, {}};
        for (int g = 3; g <= 9; g++)
            x.imgs.push_back(row_pic(g));
        one f(strike_def{{x}});
        const uint32_t so = f.sub_off(0);
        // The field's place depends on the format. Entry 3 is at byte 20 of a format 1 subtable (8
        // + 4 x 3), at byte 14 in format 3 (8 + 2 x 3) and at byte 26 in format 4 (12 + 4 x 3,
        // then 2 to skip the glyph id).
        if (c.entry == -2)
            put32(f.bloc, so + 4, c.value);
        else if (c.entry == -1)
            put32(f.bloc, so + 8, c.value);
        else if (c.ifmt == 1)
            put32(f.bloc, so + 8 + 4 * uint32_t(c.entry), c.value);
        else if (c.ifmt == 3)
            put16(f.bloc, so + 8 + 2 * uint32_t(c.entry), uint16_t(c.value));
        else
            put16(f.bloc, so + 12 + 4 * uint32_t(c.entry) + 2, uint16_t(c.value));
        idx_sub s;
        // The subtable still reads without error: offsets are judged only when a glyph is looked
        // up.
        ASSERT_EQ(read_idx(f.bl(), so, 3, 9, s), sbit_ok) << c.what;
        rdr img;
        EXPECT_EQ(idx_find(s, f.bd(), 5, img), c.want) << c.what;
        // A refused lookup leaves the fresh view empty, so a caller that ignored the error would
        // see no bytes.
        EXPECT_EQ(img.n, 0u) << c.what;
    }
}

TEST(eblc_idx, the_range_bounds_hold_across_the_whole_glyph_space)
{
    // 0..65535 in format 3 with empty images: the last glyph's offsets are
    // the last two, and no index arithmetic wraps.
    sub_src x{3, 7, 0, 65535, {}};
    x.imgs.resize(65536);
    for (pic &p : x.imgs)
        p.none = true;
    x.imgs[65535] = row_pic(1);
    // With 9-byte images at both ends the offsets are 0, then 9 up to entry 65535, then 18. Glyph
    // 65535 ends at entry 65536, which in 16 bits would wrap to entry 0 and make its offsets run
    // backwards.
    x.imgs[0] = row_pic(2);
    one f(strike_def{{x}});
    ASSERT_EQ(f.s.subs[0].err, sbit_ok);
    rdr img;
    EXPECT_EQ(idx_find(f.s.subs[0], f.bd(), 0, img), sbit_ok);
    EXPECT_EQ(idx_find(f.s.subs[0], f.bd(), 1, img), sbit_none);
    EXPECT_EQ(idx_find(f.s.subs[0], f.bd(), 65535, img), sbit_ok);
    // Glyph 0 holds a different row, so these bytes show that the last glyph's image was found and
    // not the first one's.
    EXPECT_EQ(view_bytes(img), image(row_pic(1), 7, 1));
}
