// The glyph images of every format and bit depth, composites, the advance
// that small metrics lack, and damaged images, against strikes packed in
// code and a plain reading of the pixels they were packed from.
#include "bmf_out/glyph.h"
#include <gtest/gtest.h>
#include <random>
#include "bmf_out/bits_kit.h"
#include "bmf_out/bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/grey2bmf.h"

using namespace bits_kit;

namespace {
// Packs one strike into a pair of tables and reads it back as strike 0. The strike refers to the
// bytes of bloc and bdat, so a test must keep the whole object alive while it decodes, and a
// copy's strike would still refer to the tables of the object it was copied from.
struct one {
    bytes bloc, bdat;
    strike_bits s;
    explicit one(const strike_def &src)
    {
        build(std::vector<strike_def>{src}, bloc, bdat);
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which GoogleTest
        // does not support in a constructor. After a failure here the test carries on with
        // whatever the strike holds.
        EXPECT_TRUE(read_strike(rdr{bloc.data(), bloc.size()}, rdr{bdat.data(), bdat.size()}, 0,
                                s));
    }
};

// A decoded glyph as levels 0..7, whichever way it came out.
struct dec {
    sbit_err e = sbit_ok;
    big_mtx m;
    std::vector<uint8_t> lv;
    uint16_t warn = 0;
    uint64_t read = 0;
    bool grey = false;
    // Kept for comparing addresses, to tell whether the pixels were read in place from bdat. It
    // must not be read through: the scratch buffers of decode are gone once it returns.
    const unsigned char *bits_at = nullptr;
    bytes rec;
};

// Runs one glyph through get_img and make_glyph and copies the results out of the scratch buffers.
// The default cap sets no limit on the bytes read. On an error the other fields keep their
// defaults, so check e before looking at them.
dec decode(const strike_bits &s, size_t sub, uint16_t g, uint64_t cap = UINT64_MAX)
{
    dec d;
    img_scratch sc;
    glyph_pix p;
    d.e = get_img(s, s.subs[sub], g, sc, p, cap);
    if (d.e != sbit_ok)
        return d;
    d.m = p.m;
    d.warn = p.warn;
    d.read = p.read;
    d.grey = p.grey != nullptr;
    d.bits_at = p.bits.p;
    const size_t n = size_t(p.m.w) * p.m.h;
    for (size_t i = 0; i < n; i++) {
        if (p.grey) {
            d.lv.push_back(p.grey[i]);
        } else {
            // One-bit pixels are packed without row padding, so pixel i is bit 7 - i % 8 of byte i
            // / 8 whatever the width. If the byte cannot be read, b stays 0 and the pixel counts
            // as blank.
            uint8_t b = 0;
            rd_u8(p.bits, i / 8, b);
            d.lv.push_back(b >> (7 - i % 8) & 1 ? 7 : 0);
        }
    }
    // make_glyph writes into a buffer of the largest record size and returns the length used; the
    // second resize cuts the buffer to that, so records can be compared whole.
    d.rec.resize(bmf_rec_max);
    d.rec.resize(size_t(make_glyph(p, d.rec.data(), nullptr, 0)));
    return d;
}

std::vector<uint8_t> want_levels(const pic &p, int depth)
{
    // Scales 0..top to 0..7 and rounds to nearest in integers. At two bits top is 3: value 1 gives
    // 17 / 6 = 2, value 2 gives 31 / 6 = 5 and value 3 gives 45 / 6 = 7. At one bit, 1 becomes 15
    // / 2 = 7.
    const unsigned top = (1u << depth) - 1;
    std::vector<uint8_t> out;
    for (uint8_t v : p.px)
        out.push_back(uint8_t((14 * v + top) / (2 * top)));
    return out;
}

// Rows of '.' (0), '#' (1) or hex digits (raw values).
pic rows(const std::vector<std::string> &r, int bx = 0, int by = 0, int hadv = 0)
{
    pic p;
    p.h = uint8_t(r.size());
    // The width is that of the first row, so the strings of one picture must be equally long; px
    // would otherwise not hold w * h values. An empty list gives a 0 x 0 picture.
    p.w = r.empty() ? 0 : uint8_t(r[0].size());
    p.bx = int8_t(bx);
    p.by = int8_t(by);
    p.hadv = uint8_t(hadv);
    p.vadv = 12;
    for (const std::string &s : r)
        for (char c : s)
            p.px.push_back(c == '.' ? 0 : c == '#' ? 1 : uint8_t(std::stoi(std::string(1, c), nullptr, 16)));
    return p;
}

std::vector<uint8_t> ink(const std::vector<std::string> &r)
{
    // The same notation as in rows but for decoded levels: '#' is 7 here where rows stores the raw
    // value 1, and a digit is the level itself, not a raw pixel to be scaled.
    std::vector<uint8_t> out;
    for (const std::string &s : r)
        for (char c : s)
            out.push_back(c == '.' ? 0 : c == '#' ? 7 : uint8_t(c - '0'));
    return out;
}

pic random_pic(std::mt19937 &rng, int depth, int w, int h)
{
    pic p;
    p.w = uint8_t(w);
    p.h = uint8_t(h);
    p.bx = int8_t(rng());
    p.by = int8_t(rng());
    p.hadv = uint8_t(rng());
    p.vbx = int8_t(rng());
    p.vby = int8_t(rng());
    p.vadv = uint8_t(rng());
    // One picture in three is sparse, with about three pixels in four forced to 0. The mask keeps
    // raw values within the bit depth, while the metrics above take the whole range of 8 bits,
    // negative bearings included.
    const int dens = int(rng() % 3);
    for (int i = 0; i < w * h; i++)
        p.px.push_back(dens == 0 && rng() % 4 ? 0 : uint8_t(rng() & ((1u << depth) - 1)));
    return p;
}

bool small_fmt(int imgfmt)
{
    // These formats carry 5 bytes of metrics for one direction. Formats 6, 7 and 9 carry 8 bytes
    // for both, and format 5 has none of its own because the index subtable holds them.
    return imgfmt == 1 || imgfmt == 2 || imgfmt == 8;
}

// The metrics small ones stand for in a horizontal strike of ppem 12.
big_mtx want_mtx(const pic &p, int imgfmt, const strike_def &s)
{
    big_mtx m{p.h, p.w, p.bx, p.by, p.hadv, p.vbx, p.vby, p.vadv};
    // The missing direction is made up from the strike: the origin is centred on the advance and
    // dropped from the ascender. With bx 1, advance 6, by 9 and ascender 11, vbx is 1 - 3 = -2 and
    // vby is 11 - 9 = 2. The clamp keeps extreme random bearings in a signed byte.
    if (small_fmt(imgfmt)) {
        m.vadv = s.ppem_y;
        m.vbx = int8_t(std::clamp(p.bx - p.hadv / 2, -128, 127));
        m.vby = int8_t(std::clamp(s.asc - p.by, -128, 127));
    }
    return m;
}

bool same(const big_mtx &a, const big_mtx &b)
{
    return a.h == b.h && a.w == b.w && a.bx == b.bx && a.by == b.by && a.hadv == b.hadv &&
           a.vbx == b.vbx && a.vby == b.vby && a.vadv == b.vadv;
}

std::string str(const big_mtx &m)
{
    return std::to_string(m.w) + "x" + std::to_string(m.h) + " " + std::to_string(m.bx) + "," +
           std::to_string(m.by) + " " + std::to_string(m.hadv) + " v " + std::to_string(m.vbx) +
           "," + std::to_string(m.vby) + " " + std::to_string(m.vadv);
}

bytes grey_rec(const std::vector<uint8_t> &lv, const big_mtx &m)
{
    // The expected record, made by grey2bmf straight from levels. That writer is checked on its
    // own in the grey2bmf tests below. The vertical bearings of m are not passed on, so they are
    // compared through same and not through the record.
    bytes r(bmf_rec_max);
    r.resize(size_t(grey2bmf(lv.data(), m.w, m.h, m.bx, m.by, m.hadv, m.vadv, r.data())));
    return r;
}
}

TEST(ebdt_img, every_pair_of_formats_at_every_bit_depth_gives_the_packed_pixels)
{
    const uint16_t img_fmts[] = {1, 2, 5, 6, 7, 8, 9};
    std::mt19937 rng(11);
    for (int depth : {1, 2, 4, 8})
        for (uint16_t ifmt = 1; ifmt <= 5; ifmt++)
            for (uint16_t imgfmt : img_fmts) {
                // Goes through the pairs that pair_ok admits; refused pairs have their turn in the
                // damage test.
                if (!pair_ok(ifmt, imgfmt))
                    continue;
                const bool comp = imgfmt == 8 || imgfmt == 9;
                strike_def s;
                s.depth = uint8_t(depth);
                // Simple glyphs 1..8 of (1,7) for composites to draw from.
                sub_src parts{1, 7, 1, 8, {}};
                for (int g = 1; g <= 8; g++)
                    parts.imgs.push_back(random_pic(rng, depth, int(rng() % 9), int(rng() % 9)));
                sub_src x{ifmt, imgfmt, 20, 31, {}};
                const bool fixed = imgfmt == 5;   // one size for the range
                const int fw = int(rng() % 30), fh = int(rng() % 30);
                for (int g = 20; g <= 31; g++) {
                    // Glyph 20 is made 255 wide and glyph 21 is 255 high, so the largest sides a
                    // byte can state are met with each per-glyph format. The others run from 0 to
                    // 39, empty images included.
                    const int w = fixed ? fw : g == 20 ? 255 : int(rng() % 40);
                    const int h = fixed ? fh : g == 21 ? 255 : int(rng() % 40);
                    pic p = random_pic(rng, depth, w, h);
                    // Image format 5 has one set of metrics for the whole range, so later glyphs
                    // must carry those of the first or the expectations would not match what can
                    // be stored.
                    if (fixed && g > 20) {
                        const pic &m = x.imgs[0];
                        p.bx = m.bx, p.by = m.by, p.hadv = m.hadv;
                        p.vbx = m.vbx, p.vby = m.vby, p.vadv = m.vadv;
                    }
                    p.pad_ink = rng() % 2;   // the padding of a row is no pixel
                    if (comp) {
                        p.px.clear();
                        // Glyph g draws simple glyph 1 + g % 8 at column 1, row 2. Glyph 20 draws
                        // glyph 5, which is parts.imgs[4]; that is why the expectation indexes the
                        // parts with g % 8.
                        p.comps = {{uint16_t(1 + g % 8), 1, 2}};
                    }
                    x.imgs.push_back(p);
                }
                s.subs = {parts, x};
                one f(s);
                ASSERT_EQ(f.s.subs[1].err, sbit_ok);
                for (int g = 20; g <= 31; g++) {
                    const pic &p = x.imgs[size_t(g - 20)];
                    const std::string what = "pair " + std::to_string(ifmt) + "-" +
                                             std::to_string(imgfmt) + " depth " +
                                             std::to_string(depth) + " glyph " + std::to_string(g);
                    const dec d = decode(f.s, 1, uint16_t(g));
                    ASSERT_EQ(d.e, sbit_ok) << what;
                    const big_mtx want = want_mtx(p, imgfmt, s);
                    EXPECT_TRUE(same(d.m, want)) << what << ": " << str(d.m) << " for " << str(want);
                    std::vector<uint8_t> lv;
                    if (comp) {
                        // The component at (1, 2), cut to the composite's box.
                        lv.assign(size_t(p.w) * p.h, 0);
                        const pic &c = parts.imgs[size_t(g % 8)];
                        const std::vector<uint8_t> cl = want_levels(c, depth);
                        for (int y = 0; y < c.h; y++)
                            for (int xx = 0; xx < c.w; xx++)
                                if (1 + xx < p.w && 2 + y < p.h)
                                    lv[size_t(2 + y) * p.w + 1 + xx] = cl[size_t(y) * c.w + xx];
                    } else {
                        lv = want_levels(p, depth);
                    }
                    ASSERT_EQ(d.lv, lv) << what;
                    // Clipping is left out of the check because the random boxes are often too
                    // small for a component moved to (1, 2). A different warning still fails.
                    EXPECT_EQ(d.warn & ~bw_clip, 0) << what;
                    EXPECT_EQ(d.grey, depth > 1) << what;
                    EXPECT_EQ(d.rec, grey_rec(lv, want)) << what;
                    // Bit-aligned 1-bit images are read where bdat holds them.
                    const bool in_place = depth == 1 && (imgfmt == 2 || imgfmt == 5 || imgfmt == 7);
                    const bool in_bdat = d.bits_at >= f.bdat.data() &&
                                         d.bits_at < f.bdat.data() + f.bdat.size();
                    // An image without pixels has no bytes whose place could be judged. For the
                    // rest, the other formats and depths must come out of a scratch buffer and not
                    // point into bdat.
                    if (p.w && p.h) {
                        EXPECT_EQ(in_bdat, in_place) << what;
                    }
                }
            }
}

TEST(ebdt_img, the_fast_path_is_the_record_bmp2bmf_makes_from_bdat_itself)
{
    // (2,5) and (1,7) at bitDepth 1: make_glyph writes what bmp2bmf writes
    // from the image bytes in bdat, metrics as stored.
    std::mt19937 rng(3);
    for (uint16_t ifmt : {1, 2}) {
        sub_src x{ifmt, ifmt == 1 ? uint16_t(7) : uint16_t(5), 5, 40, {}};
        const int fw = 37, fh = 23;
        for (int g = 5; g <= 40; g++) {
            pic p = random_pic(rng, 1, ifmt == 2 ? fw : int(rng() % 70), ifmt == 2 ? fh : int(rng() % 70));
            // Takes the metrics of the first glyph and just the pixels of the new one, since index
            // format 2 stores one set of metrics for its range.
            if (ifmt == 2 && g > 5)
                p = [&] { pic q = x.imgs[0]; q.px = p.px; return q; }();
            x.imgs.push_back(p);
        }
        strike_def s;
        s.subs = {x};
        one f(s);
        for (int g = 5; g <= 40; g++) {
            const pic &p = x.imgs[size_t(g - 5)];
            const pic &m = ifmt == 2 ? x.imgs[0] : p;
            rdr img;
            ASSERT_EQ(idx_find(f.s.subs[0], f.s.bdat, uint16_t(g), img), sbit_ok);
            // Image format 7 begins with 8 bytes of big metrics, which bmp2bmf must not see.
            // Format 5 is pixels from its first byte.
            if (ifmt == 1)
                rd_from(img, 8, img);
            bytes want(bmf_rec_max);
            want.resize(size_t(bmp2bmf(img, m.w, m.h, m.bx, m.by, m.hadv, m.vadv, want.data())));
            EXPECT_EQ(decode(f.s, 0, uint16_t(g)).rec, want) << ifmt << " glyph " << g;
        }
    }
}

TEST(ebdt_img, small_metrics_get_the_advance_they_lack_from_the_strike)
{
    // A 3x4 image with bearings (1, 9) and advance 6 in a strike of ppem
    // 14 x 16, ascender 11 (0: the ppem stands in).
    struct adv_case {
        const char *what;
        uint8_t flags;
        int8_t asc;
        big_mtx want;   // h, w, bx, by, hadv, vbx, vby, vadv
    };
    // In the vertical rows the horizontal values are the made-up ones: hadv is ppem_x = 14, bx is
    // 1 + 14 / 2 = 8 and by is 11 - 9 = 2. Without an ascender ppem_y takes its place, so by is 16
    // - 9 = 7.
    const adv_case cases[] = {
        {"horizontal", 1, 11, {4, 3, 1, 9, 6, -2, 2, 16}},
        {"no direction: horizontal", 0, 11, {4, 3, 1, 9, 6, -2, 2, 16}},
        {"both directions: horizontal", 3, 11, {4, 3, 1, 9, 6, -2, 2, 16}},
        {"horizontal, no ascender", 1, 0, {4, 3, 1, 9, 6, -2, 7, 16}},
        // The small metrics are vertical: vbx 1, vby 9, vadv 6.
        {"vertical", 2, 11, {4, 3, 8, 2, 14, 1, 9, 6}},
        {"vertical, no ascender", 2, 0, {4, 3, 8, 7, 14, 1, 9, 6}},
    };
    for (const adv_case &c : cases)
        for (uint16_t imgfmt : {1, 2, 8}) {
            strike_def s;
            s.ppem_x = 14;
            s.ppem_y = 16;
            s.flags = c.flags;
            s.asc = c.asc;
            pic p = rows({"#.#", ".#.", "###", "..."}, 1, 9, 6);
            // Format 8 describes its image by components. With the pixels cleared it is an empty
            // composite of the same 3 x 4 box, which is enough to check its metrics.
            if (imgfmt == 8)
                p.px.clear();
            s.subs = {{1, imgfmt, 0, 0, {p}}};
            one f(s);
            const dec d = decode(f.s, 0, 0);
            ASSERT_EQ(d.e, sbit_ok) << c.what;
            EXPECT_TRUE(same(d.m, c.want)) << c.what << " " << imgfmt << ": " << str(d.m);
        }
    // Bearings made up for the other direction stay inside 8 bits.
    strike_def s;
    // In a vertical strike bx is worked out as 127 + 255 / 2 = 254, which has to stop at 127 and
    // not wrap to a negative bearing.
    s.flags = 2;
    s.ppem_x = 255;
    s.asc = -128;
    s.ppem_y = 255;
    s.subs = {{1, 2, 0, 0, {rows({"#"}, 127, -128, 0)}}};
    one f(s);
    const dec d = decode(f.s, 0, 0);
    EXPECT_EQ(d.m.bx, 127);
    EXPECT_EQ(d.m.by, 127);
    EXPECT_EQ(d.m.hadv, 255);
}

TEST(ebdt_img, composites_place_their_components_and_stop_at_loops_and_limits)
{
    // Glyphs 1..3 simple, 4 without an image, 5 in an image format not read;
    // 10 on composites; 100 lies in no range.
    strike_def s;
    sub_src simple{1, 7, 1, 4, {rows({"##", "##"}), rows({"###"}), rows({"#"}), pic{}}};
    simple.imgs[3].none = true;
    sub_src odd{1, 4, 5, 5, {rows({"#"})}};
    auto cp = [](int w, int h, std::vector<comp> c) {
        pic p;
        p.w = uint8_t(w);
        p.h = uint8_t(h);
        p.comps = std::move(c);
        return p;
    };
    // Cases name each other by glyph id, so their order matters: "a loop of two" is case 1, glyph
    // 11, and draws glyph 12, the case after it. Put a new case behind the fixed ones, or the ids
    // inside the chains and loops shift. The total must stay below 90, as glyph 100 has to lie in
    // no range.
    struct comp_case {
        const char *what;   // empty: a part of the case before, not checked alone
        pic p;
        std::vector<std::string> want;
        uint16_t warn;
    };
    // Glyph 10 + i is case i.
    std::vector<comp_case> cases = {
        {"itself", cp(2, 1, {{10, 0, 0}, {3, 0, 0}}), {"#."}, bw_deep},
        {"a loop of two", cp(2, 1, {{12, 0, 0}}), {"##"}, bw_deep},
        {"the other of the two", cp(2, 1, {{11, 1, 0}, {3, 0, 0}}), {"##"}, bw_deep},
        // A chain 13 -> 14 -> 15 -> 16 -> 3: four composites, all drawn.
        {"four deep", cp(3, 1, {{14, 2, 0}}), {"..#"}, 0},
        {"three deep", cp(3, 1, {{15, 0, 0}}), {"#.."}, 0},
        {"two deep", cp(3, 1, {{16, 0, 0}}), {"#.."}, 0},
        {"one deep", cp(3, 1, {{3, 0, 0}}), {"#.."}, 0},
        // 17 -> 13 -> ...: five composites, the fifth left out.
        {"five deep", cp(3, 1, {{13, 0, 0}}), {"..."}, bw_deep},
        // 18 holds 19, whose own box cuts its component.
        {"a nested box cuts", cp(3, 3, {{19, 0, 0}}), {"#..", "...", "..."}, bw_clip},
        {"a box cuts", cp(1, 1, {{1, 0, 0}}), {"#"}, bw_clip},
        {"two components", cp(4, 3, {{1, 0, 0}, {2, 1, 2}}), {"##..", "##..", ".###"}, 0},
        {"overlap", cp(3, 2, {{1, 0, 0}, {1, 1, 0}}), {"###", "###"}, 0},
        {"cut at the right and bottom", cp(3, 3, {{1, 2, 2}}), {"...", "...", "..#"}, bw_clip},
        {"cut at the left and top", cp(3, 3, {{1, -1, -1}}), {"#..", "...", "..."}, bw_clip},
        {"far outside", cp(2, 2, {{3, 100, -100}}), {"..", ".."}, bw_clip},
        {"no image", cp(2, 1, {{4, 0, 0}, {3, 1, 0}}), {".#"}, bw_comp_none},
        {"in no range", cp(2, 1, {{100, 0, 0}, {3, 0, 0}}), {"#."}, bw_comp_none},
        {"format not read", cp(2, 1, {{5, 0, 0}, {3, 1, 0}}), {".#"}, bw_comp_bad},
        {"no components", cp(2, 1, {}), {".."}, 0},
        {"empty box", cp(0, 0, {{1, 0, 0}}), {}, bw_clip},
    };
    {
        // The first three components already fill the three pixels, so the picture comes out
        // complete and the cut shows in the warning alone.
        pic many = cp(3, 1, {});
        for (int i = 0; i < 1500; i++)
            many.comps.push_back({3, int8_t(i % 3), 0});
        cases.push_back({"too many", many, {"###"}, bw_many});
        // 1000 of the next glyph, which has 1000 of glyph 3: the cap holds
        // across levels.
        const uint16_t next = uint16_t(10 + cases.size() + 1);
        // At this push the list holds 21 cases, so this one is glyph 31 and next is 10 + 21 + 1 =
        // 32, the unnamed case pushed right after it. Nothing may be inserted between the two.
        cases.push_back({"many of many", cp(1, 1, std::vector<comp>(1000, comp{next, 0, 0})),
                         {"#"}, bw_many});
        cases.push_back({"", cp(1, 1, std::vector<comp>(1000, comp{3, 0, 0})), {"#"}, 0});
    }
    // The same composites with big metrics and then with small ones: the component list starts at
    // another offset, yet pixels and warnings must agree.
    for (uint16_t imgfmt : {9, 8}) {
        sub_src comps{1, imgfmt, 10, uint16_t(10 + cases.size() - 1), {}};
        for (const comp_case &c : cases)
            comps.imgs.push_back(c.p);
        s.subs = {simple, odd, comps};
        one f(s);
        for (size_t i = 0; i < cases.size(); i++) {
            // The unnamed case is there to be drawn by the one before it and is not decoded by
            // itself.
            if (!*cases[i].what)
                continue;
            const dec d = decode(f.s, 2, uint16_t(10 + i));
            ASSERT_EQ(d.e, sbit_ok) << cases[i].what;
            EXPECT_EQ(d.lv, ink(cases[i].want)) << cases[i].what << " " << imgfmt;
            EXPECT_EQ(d.warn, cases[i].warn) << cases[i].what << " " << imgfmt;
        }
    }
}

TEST(ebdt_img, grey_components_keep_the_darker_level_where_they_overlap)
{
    strike_def s;
    s.depth = 2;
    sub_src simple{1, 6, 1, 2, {rows({"11"}), rows({"33", "22"})}};
    pic c;
    c.w = 3;
    c.h = 2;
    // Glyph 2 covers columns 1 and 2, glyph 1 columns 0 and 1. In column 1 of the top row raw 3
    // meets raw 1 and the level must stay 7; plain overwriting would leave 2, because the lighter
    // glyph is drawn last.
    c.comps = {{2, 1, 0}, {1, 0, 0}};   // the lighter one last
    s.subs = {simple, {5, 9, 7, 7, {c}}};
    one f(s);
    const dec d = decode(f.s, 1, 7);
    ASSERT_EQ(d.e, sbit_ok);
    // Levels of 1, 2, 3 at two bits: 2, 5, 7.
    EXPECT_EQ(d.lv, ink({"277", ".55"}));
    EXPECT_TRUE(d.grey);
}

TEST(ebdt_img, damaged_images_end_cleanly_with_their_reason)
{
    struct dmg_case {
        const char *what;
        uint16_t ifmt, imgfmt;
        uint8_t depth;
        int cut;
        sbit_err want;
        uint16_t warn;
    };
    // cut is the number of bytes taken off the end of the image. A 5 x 3 image in format 7 at one
    // bit has 8 + 2 bytes: cutting 5 leaves 5, too few for the metrics, and the glyph is refused.
    // Cutting 1 leaves the metrics whole and one byte of pixels, so the glyph is drawn with a
    // warning.
    const dmg_case cases[] = {
        {"big metrics cut", 1, 7, 1, 5, sbit_metrics, 0},
        {"big metrics cut, byte-aligned", 1, 6, 1, 5, sbit_metrics, 0},
        {"small metrics cut", 1, 2, 1, 3, sbit_metrics, 0},
        {"small metrics cut, byte-aligned", 3, 1, 1, 4, sbit_metrics, 0},
        {"component list cut", 1, 9, 1, 1, sbit_metrics, 0},
        {"component count cut", 4, 9, 1, 9, sbit_metrics, 0},
        {"small composite's list cut", 1, 8, 1, 2, sbit_metrics, 0},
        {"pixels cut, bit-aligned", 1, 7, 1, 1, sbit_ok, bw_short},
        {"pixels cut, byte-aligned", 1, 6, 1, 1, sbit_ok, bw_short},
        {"pixels cut, small bit-aligned", 4, 2, 1, 2, sbit_ok, bw_short},
        {"pixels cut, grey", 1, 7, 4, 3, sbit_ok, bw_short},
        {"pixels cut, grey byte-aligned", 3, 1, 8, 7, sbit_ok, bw_short},
        {"most pixels cut, grey byte-aligned", 1, 6, 2, 4, sbit_ok, bw_short},
        {"index format 1 with image format 5", 1, 5, 1, 0, sbit_fmt, 0},
        {"index format 3 with image format 5", 3, 5, 1, 0, sbit_fmt, 0},
        {"index format 4 with image format 5", 4, 5, 1, 0, sbit_fmt, 0},
        {"image format 3", 1, 3, 1, 0, sbit_fmt, 0},
        {"image format 4", 1, 4, 1, 0, sbit_fmt, 0},
        {"image format 0", 1, 0, 1, 0, sbit_fmt, 0},
        {"image format 10", 2, 10, 1, 0, sbit_fmt, 0},
    };
    for (const dmg_case &c : cases) {
        strike_def s;
        s.depth = c.depth;
        pic p = rows({"#.#.#", ".#.#.", "#.#.#"}, 0, 3, 6);
        if (c.imgfmt == 8 || c.imgfmt == 9)
            p.comps = {{0, 0, 0}, {0, 1, 1}};
        p.cut = c.cut;
        s.subs = {{c.ifmt, c.imgfmt, 0, 0, {p}}};
        one f(s);
        const dec d = decode(f.s, 0, 0);
        EXPECT_EQ(d.e, c.want) << c.what;
        EXPECT_EQ(d.warn, c.warn) << c.what;
        if (c.warn == bw_short) {
            // What the image still holds is read; the rest is blank.
            std::vector<uint8_t> lv = want_levels(p, c.depth);
            const pic whole = [&] { pic q = p; q.cut = 0; return q; }();
            // The uncut picture is packed again to learn its full size; less the cut and the
            // metrics in front, this gives the pixel bytes that remain.
            const size_t kept = image(whole, c.imgfmt, c.depth).size() - size_t(c.cut);
            const size_t head = small_fmt(c.imgfmt) ? 5 : 8;
            const bool aligned = c.imgfmt == 1 || c.imgfmt == 6;
            const size_t row_bits = aligned ? (5 * c.depth + 7) / 8 * 8 : 5 * c.depth;
            // Blanks each pixel whose byte is gone. With one byte left of the bit-aligned 5 x 3
            // image, row 0 and the first three pixels of row 1 survive, bits 0 to 7. Depths of 1,
            // 2, 4 and 8 never split a pixel over two bytes, so testing the byte where it starts
            // is enough.
            for (size_t y = 0; y < 3; y++)
                for (size_t x = 0; x < 5; x++)
                    if ((y * row_bits + x * c.depth) / 8 >= kept - head)
                        lv[y * 5 + x] = 0;
            EXPECT_EQ(d.lv, lv) << c.what;
        }
    }
    // A subtable refused by read_idx stays refused.
    strike_def s;
    s.subs = {{1, 7, 0, 0, {rows({"#"})}}};
    one f(s);
    // The image itself is sound here, so the error must come from the subtable and get_img has to
    // hand it on unchanged.
    f.s.subs[0].err = sbit_bloc;
    EXPECT_EQ(decode(f.s, 0, 0).e, sbit_bloc);
}

TEST(ebdt_img, the_bytes_read_are_counted_at_the_size_the_metrics_call_for)
{
    struct read_case {
        const char *what;
        uint16_t ifmt, imgfmt;
        uint8_t depth;
        int cut;
        uint64_t want;
    };
    // A 5x3 image: 15 bits, 2 bytes; 3 rows of 1 byte aligned; at 4 bits
    // 60 bits, 8 bytes, or 3 rows of 3.
    const read_case cases[] = {
        {"index metrics", 2, 5, 1, 0, 2},
        {"big metrics", 1, 7, 1, 0, 8 + 2},
        {"big metrics, byte-aligned", 1, 6, 1, 0, 8 + 3},
        {"small metrics", 1, 2, 1, 0, 5 + 2},
        {"small metrics, byte-aligned", 1, 1, 1, 0, 5 + 3},
        {"grey", 1, 7, 4, 0, 8 + 8},
        {"grey byte-aligned", 1, 6, 4, 0, 8 + 9},
        {"cut pixels count whole", 1, 7, 4, 6, 8 + 8},
    };
    for (const read_case &c : cases) {
        strike_def s;
        s.depth = c.depth;
        pic p = rows({"#.#.#", ".#.#.", "#.#.#"});
        p.cut = c.cut;
        s.subs = {{c.ifmt, c.imgfmt, 0, 0, {p}}};
        one f(s);
        EXPECT_EQ(decode(f.s, 0, 0).read, c.want) << c.what;
    }
    // A composite: its header and component records, its box, and each
    // component as read (glyph 5 has none).
    strike_def s;
    pic c;
    c.w = 5;
    c.h = 3;
    c.comps = {{1, 0, 0}, {1, 1, 0}, {5, 0, 0}};
    s.subs = {{1, 7, 1, 1, {rows({"#.#.#", ".#.#.", "#.#.#"})}}, {1, 9, 2, 2, {c}}};
    one f(s);
    // The composite's own share is 10 bytes of metrics and component count, 3 records of 4 bytes
    // and 2 bytes for its 5 x 3 box, 24 together. Glyph 1 is drawn twice and counted both times at
    // 8 + 2, making 44.
    EXPECT_EQ(decode(f.s, 1, 2).read, 10 + 12 + 2 + 2 * (8 + 2) + 0);
    // A cap on the bytes stops the components that would pass it; the
    // glyph's own bytes are counted whatever the cap.
    struct cap_case {
        uint64_t cap, read;
        uint16_t warn;
        std::vector<std::string> want;
    };
    // A cap of 43 lets the first component in (24 + 10 = 34) but not the second (44). Components
    // after the refused one are not tried either: the warning for the missing glyph 5 is absent.
    // At 24 and at 0 there is room for no component, yet the composite's own 24 bytes are still
    // counted.
    const cap_case caps[] = {
        {44, 44, bw_clip | bw_comp_none, {"#####", ".####", "#####"}},
        {43, 34, bw_budget, {"#.#.#", ".#.#.", "#.#.#"}},
        {24, 24, bw_budget, {".....", ".....", "....."}},
        {0, 24, bw_budget, {".....", ".....", "....."}},
    };
    for (const cap_case &c : caps) {
        const dec d = decode(f.s, 1, 2, c.cap);
        EXPECT_EQ(d.read, c.read) << c.cap;
        EXPECT_EQ(d.warn, c.warn) << c.cap;
        EXPECT_EQ(d.lv, ink(c.want)) << c.cap;
    }
}

TEST(comp_map, gives_each_glyph_the_first_working_subtable_that_holds_it)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 30; round++) {
        strike_bits s;
        const int n = 1 + int(rng() % 40);
        for (int k = 0; k < n; k++) {
            idx_sub x;
            x.first = uint16_t(rng() % 65536);
            // About two ranges in three are short and the rest may span most of the ids, so
            // overlaps are common. The end is held at 65535, the last glyph id.
            const uint32_t len = rng() % 3 ? rng() % 300 : rng() % 65536;
            x.last = uint16_t(std::min<uint32_t>(65535, x.first + len));
            x.err = rng() % 5 ? sbit_ok : sbit_bloc;
            x.imgfmt = k == 0 ? 9 : 7;
            s.subs.push_back(x);
        }
        s.subs[0].err = sbit_ok;   // a composite, so that the map is made
        comp_map(s);
        ASSERT_EQ(s.own.size(), 65536u);
        for (uint32_t g = 0; g < 65536; g++) {
            // The plain search that the map must agree with: lowest subtable index first, refused
            // subtables passed over, UINT32_MAX for a glyph that none of them holds.
            uint32_t want = UINT32_MAX;
            for (int k = 0; k < n && want == UINT32_MAX; k++)
                if (s.subs[k].err == sbit_ok && s.subs[k].first <= g && g <= s.subs[k].last)
                    want = uint32_t(k);
            ASSERT_EQ(s.own[g], want) << round << " glyph " << g;
        }
    }
    // Without composites nothing looks glyphs up by id.
    strike_bits s;
    s.subs.resize(3);
    for (idx_sub &x : s.subs)
        x.err = sbit_ok, x.imgfmt = 7, x.last = 100;
    comp_map(s);
    EXPECT_TRUE(s.own.empty());
}

TEST(read_strike, takes_the_strike_table_and_refuses_an_index_array_outside_bloc)
{
    strike_def d;
    d.ppem_x = 9;
    d.ppem_y = 11;
    d.depth = 4;
    d.flags = 2;
    d.asc = 8;
    d.subs = {{1, 7, 3, 4, {rows({"1"}), rows({"2"})}}, {2, 5, 5, 5, {rows({"3"})}}};
    bytes bloc, bdat;
    // Two equal strikes are packed and the second is read, so a reader that ignored the strike
    // index could still pass these checks. The refusal of index 2 below is what shows the index is
    // used.
    build({d, d}, bloc, bdat);
    strike_bits s;
    ASSERT_TRUE(read_strike(rdr{bloc.data(), bloc.size()}, rdr{bdat.data(), bdat.size()}, 1, s));
    EXPECT_EQ(s.ppem_x, 9);
    EXPECT_EQ(s.ppem_y, 11);
    EXPECT_EQ(s.depth, 4);
    EXPECT_EQ(s.flags, 2);
    EXPECT_EQ(s.asc, 8);
    ASSERT_EQ(s.subs.size(), 2u);
    EXPECT_EQ(s.subs[0].err, sbit_ok);
    EXPECT_EQ(s.subs[1].first, 5);
    EXPECT_EQ(s.subs[1].ifmt, 2);
    // Strike 2 does not exist; the array of strike 0 is made to run past bloc.
    EXPECT_FALSE(read_strike(rdr{bloc.data(), bloc.size()}, rdr{bdat.data(), bdat.size()}, 2, s));
    // Overwrites the number of index subtables in strike 0, 8 bytes into its record behind the
    // 8-byte table header. 0x10000000 entries of 8 bytes would need 2 GiB, far past the end of
    // bloc.
    put32(bloc, 8 + 8, 0x10000000);
    EXPECT_FALSE(read_strike(rdr{bloc.data(), bloc.size()}, rdr{bdat.data(), bdat.size()}, 0, s));
    // s still held the two subtables of the strike read earlier; a failed read must not leave them
    // behind for a caller to use.
    EXPECT_TRUE(s.subs.empty());
}

TEST(read_strike, reads_an_undefined_bit_depth_as_one_bit)
{
    // The same strike at bitDepth 1 and with its bitDepth byte set to an
    // undefined value gives the same pixels in every pair.
    strike_def d;
    // One subtable for each index format from 1 to 5, so the depth that is put in place of the bad
    // one has to reach the image sizes worked out along all five index paths.
    d.subs = {{2, 5, 1, 2, {rows({"#.#", ".#."}), rows({"##.", "..#"})}},
              {1, 7, 3, 4, {rows({"#.", ".#"}), rows({"#"})}},
              {3, 1, 5, 5, {rows({"#..#", ".##."})}},
              {4, 2, 6, 6, {rows({"##", "#.", ".#"})}},
              {5, 5, 7, 7, {rows({"#.#", ".#."})}}};
    bytes bloc, bdat;
    build({d}, bloc, bdat);
    const rdr bd{bdat.data(), bdat.size()};
    strike_bits one_bit;
    ASSERT_TRUE(read_strike(rdr{bloc.data(), bloc.size()}, bd, 0, one_bit));
    for (uint8_t depth : {0, 3, 5, 16, 255}) {
        bytes b = bloc;
        // Changes the depth byte in a copy of the table, in the record of the first strike. The
        // image data stays that of the one-bit strike, so both decodes read the same bytes.
        b[bloc_head::len + bst::depth] = depth;
        strike_bits s;
        ASSERT_TRUE(read_strike(rdr{b.data(), b.size()}, bd, 0, s));
        EXPECT_EQ(s.depth, 1) << int(depth);
        for (size_t k = 0; k < s.subs.size(); k++)
            for (uint16_t g = s.subs[k].first; g <= s.subs[k].last; g++) {
                const dec want = decode(one_bit, k, g), got = decode(s, k, g);
                ASSERT_EQ(got.e, sbit_ok) << int(depth) << " glyph " << g;
                EXPECT_EQ(got.lv, want.lv) << int(depth) << " glyph " << g;
                EXPECT_EQ(got.rec, want.rec) << int(depth) << " glyph " << g;
            }
    }
}

TEST(ebdt_img, random_damage_to_every_format_ends_cleanly)
{
    // Strikes in all pairs and depths with composites, then bytes changed
    // and tables cut at random: every glyph of every subtable decodes or is
    // refused, inside the tables (the sanitizers watch), within its budget.
    std::mt19937 rng(17);
    for (int depth : {1, 2, 8}) {
        strike_def s;
        s.depth = uint8_t(depth);
        uint16_t g = 0;
        for (uint16_t ifmt = 1; ifmt <= 5; ifmt++)
            for (uint16_t imgfmt : {1, 2, 5, 6, 7, 8, 9}) {
                if (!pair_ok(ifmt, imgfmt))
                    continue;
                sub_src x{ifmt, imgfmt, g, uint16_t(g + 5), {}};
                const int w = int(rng() % 12), h = int(rng() % 12);
                for (int i = 0; i < 6; i++) {
                    pic p = random_pic(rng, depth, imgfmt == 5 ? w : int(rng() % 12),
                                       imgfmt == 5 ? h : int(rng() % 12));
                    if (imgfmt >= 8) {
                        p.px.clear();
                        // Ids are drawn from 0 to 79 without regard to what they hit: simple
                        // glyphs, other composites, the glyph itself or ids without a subtable.
                        // Loops and missing components thus turn up before any byte is damaged.
                        for (int k = 0; k < 3; k++)
                            p.comps.push_back({uint16_t(rng() % 80), int8_t(rng() % 8), int8_t(rng() % 8)});
                    }
                    x.imgs.push_back(p);
                }
                s.subs.push_back(x);
                g = uint16_t(g + 6);
            }
        bytes bloc0, bdat0;
        build(std::vector<strike_def>{s}, bloc0, bdat0);
        for (int round = 0; round < 300; round++) {
            bytes bloc = bloc0, bdat = bdat0;
            bytes &t = rng() % 2 ? bloc : bdat;
            const int changes = 1 + int(rng() % 8);
            // Three changes in four write a random byte, the others 0 or 0xFF, which push counts,
            // offsets and sizes to their extremes more often than chance would.
            for (int i = 0; i < changes; i++)
                t[rng() % t.size()] = uint8_t(rng() % 4 ? rng() : rng() % 2 ? 0 : 0xFF);
            // One round in four also cuts the damaged table to a random shorter length, which may
            // be 0.
            if (rng() % 4 == 0)
                t.resize(rng() % t.size());
            strike_bits sb;
            if (!read_strike(rdr{bloc.data(), bloc.size()}, rdr{bdat.data(), bdat.size()}, 0, sb))
                continue;
            img_scratch sc;
            for (const idx_sub &x : sb.subs) {
                if (x.err != sbit_ok)
                    continue;
                // A damaged range can claim up to 65536 glyphs, so at most 65 are tried to keep
                // the run short. The counter has 32 bits: a 16-bit one would wrap at 65535 and
                // never pass last.
                const uint32_t last = std::min<uint32_t>(x.last, x.first + 64u);
                for (uint32_t gg = x.first; gg <= last; gg++) {
                    glyph_pix p;
                    if (get_img(sb, x, uint16_t(gg), sc, p) != sbit_ok)
                        continue;
                    bytes rec(bmf_rec_max);
                    const int n = make_glyph(p, rec.data(), nullptr, 0);
                    // 24 bytes is the record of a blank glyph: 8 of constants, 8 of box and 8 of
                    // advances, with no pixel rows. In the limit on p.read below, 10 + 4 * 65535
                    // is the longest component list with its header and 65025 is 255 * 255, the
                    // largest image at 8 bits.
                    ASSERT_GE(n, 24);
                    ASSERT_LE(n, bmf_rec_max);
                    // At most comp_cap components beside the glyph, each
                    // counted at most for its list and its largest image.
                    EXPECT_LE(p.read, uint64_t(comp_cap + 1) * (10 + 4 * 65535 + 65025) + 65025);
                }
            }
        }
    }
}

TEST(grey2bmf, gives_bmp2bmf_bytes_for_ink_and_blank_at_every_width)
{
    std::mt19937 rng(23);
    for (int i = 0; i < 3000; i++) {
        // The first 256 rounds take each width from 0 to 255 once with a height under 8, so zero
        // sizes and all remainders of the bit packing are met. The later rounds are random in both
        // sides.
        const int w = i < 256 ? i : int(rng() % 256), h = i < 256 ? int(rng() % 8) : int(rng() % 70);
        std::vector<uint8_t> lv(size_t(w) * h);
        bytes bits(img_bytes(uint32_t(w), uint32_t(h)));
        // 0 gives about one dark pixel in fifty, so boxes get cut far in and some images are
        // blank; 3 fills the image; 1 and 2 give even noise.
        const int dens = int(rng() % 4);
        for (size_t n = 0; n < lv.size(); n++) {
            const bool on = dens == 0 ? rng() % 50 == 0 : dens == 3 ? true : rng() % 2;
            lv[n] = on ? 7 : 0;
            if (on)
                bits[n / 8] |= uint8_t(0x80 >> (n % 8));
        }
        const int8_t bx = int8_t(rng()), by = int8_t(rng());
        const uint8_t ha = uint8_t(rng()), va = uint8_t(rng());
        // Both buffers start with the same filler and are compared whole, 8 bytes past the largest
        // record included, so a stray write by one of the writers behind its record is noticed
        // too.
        bytes a(bmf_rec_max + 8, 0xCD), b(bmf_rec_max + 8, 0xCD);
        const int na = grey2bmf(lv.data(), uint8_t(w), uint8_t(h), bx, by, ha, va, a.data());
        const int nb = bmp2bmf(rdr{bits.data(), bits.size()}, uint8_t(w), uint8_t(h), bx, by, ha,
                               va, b.data());
        ASSERT_EQ(na, nb) << w << "x" << h;
        ASSERT_EQ(a, b) << w << "x" << h;
    }
}

TEST(grey2bmf, writes_grey_levels_cut_to_their_box)
{
    struct grey_case {
        const char *what;
        std::vector<std::string> rows;
        std::string want;   // the record after the two constants and the advances
    };
    // The first 8 bytes are the box as left, top, right, bottom, inclusive. In the first case ink
    // lies in columns 1 to 2 and rows 1 to 2, and its rows pack to 35 and 10, the left pixel in
    // the high half. A blank glyph has right and bottom at -1, FF FF, and no pixels.
    const grey_case cases[] = {
        {"levels in both halves of a byte", {"....", ".35.", ".1.."}, "00 01 00 01 00 02 00 02 35 10"},
        {"odd width pads the last low half", {"7", "2"}, "00 00 00 00 00 00 00 01 70 20"},
        {"all blank", {"...", "..."}, "00 00 00 00 FF FF FF FF"},
        {"levels above 7 are full ink", {"9."}, "00 00 00 00 00 00 00 00 70"},
    };
    for (const grey_case &c : cases) {
        std::vector<uint8_t> lv = ink(c.rows);
        const uint8_t w = uint8_t(c.rows[0].size()), h = uint8_t(c.rows.size());
        bytes r(bmf_rec_max);
        r.resize(size_t(grey2bmf(lv.data(), w, h, 0, 0, 5, 9, r.data())));
        bytes want = hex("49 96 B4 38 49 96 B4 40");
        bytes tail = hex(c.want);
        want.insert(want.end(), tail.begin(), tail.begin() + 8);
        // The advances 5 and 9 as big-endian floats, 0x40A00000 and 0x41100000. They sit between
        // the box and the pixels, which is why the expected bytes are put together from two parts
        // of tail.
        bytes adv = hex("40 A0 00 00 41 10 00 00");
        want.insert(want.end(), adv.begin(), adv.end());
        want.insert(want.end(), tail.begin() + 8, tail.end());
        EXPECT_EQ(r, want) << c.what;
    }
}
