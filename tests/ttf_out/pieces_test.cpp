// The pure pieces of the TrueType output: word sum, table placement, the
// default OS/2 table and the directory header.
#include <gtest/gtest.h>
#include "support/font_kit.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"
#include "ttf_out/os2.h"

// sumB32 takes a length in bytes but adds only whole four-byte words, so a length of 3 gives 0 and
// a length of 9 counts the first 8 bytes. The sum wraps: 0xFFFFFFFF + 2 is 1.
TEST(sumB32, sums_whole_big_endian_words_modulo_2_32)
{
    struct {
        std::string in;
        size_t len;
        uint32_t sum;
    } cases[] = {
        {"", 0, 0},
        {"01 02 03", 3, 0},                       // below one word
        {"00 00 00 01 00 00 00 02", 8, 3},
        {"00 00 00 01 00 00 00 02 FF", 9, 3},     // trailing bytes not counted
        {"FF FF FF FF 00 00 00 02", 8, 1},        // wraps
        {"12 34 56 78", 4, 0x12345678},           // big-endian, not host order
    };
    for (const auto &c : cases) {
        bytes b = hex(c.in);
        EXPECT_EQ(sumB32(b.data(), c.len), c.sum) << c.in;
    }
}

// The entry keeps the table's own length, while the return value, the checksum and the write
// position use the length rounded up to four. A table of 86 bytes is entered as 86, returned as
// 88, and moves the position from 172 to 260.
TEST(set_tbl, pads_with_zeros_and_enters_own_length)
{
    struct {
        unsigned long len;
        unsigned long padded;
    } cases[] = {{0, 0}, {1, 4}, {54, 56}, {56, 56}, {86, 88}};
    for (const auto &c : cases) {
        ofile f;
        ttf_out o{f, 172};
        unsigned char buf[100];
        // Filling the buffer with a non-zero value makes padding that was not cleared show up in
        // the loop below. At lengths 0 and 56 there is no padding and that loop does not run.
        std::fill(buf, buf + sizeof buf, 0xAB);   // stale bytes of an earlier table
        TBLHD e{0x68656164, 0, 0, 0};
        EXPECT_EQ(set_tbl(o, &e, buf, c.len), c.padded);
        for (unsigned long i = c.len; i < c.padded; i++)
            EXPECT_EQ(buf[i], 0) << "padding of " << c.len;
        EXPECT_EQ(e.tag, 0x68656164u);
        EXPECT_EQ(e.offset, 172u);
        EXPECT_EQ(e.length, c.len);
        EXPECT_EQ(e.checkSum, sumB32(buf, c.padded));
        EXPECT_EQ(o.wpos, 172 + c.padded);
    }
}

// The Windows ascent and descent are the larger of the line and the box: with a line of 1638 and
// -410 and a box of -500 to 1800 they come to 1800 and 500. Zero advances do not count in the
// average, so 0, 1000, 0 and 1200 give 1100.
TEST(make_os2, fields_from_the_face_and_fixed_defaults_elsewhere)
{
    auto u16 = [](const std::vector<unsigned char> &t, size_t at) {
        return unsigned(t[at] << 8 | t[at + 1]);
    };
    // Going through int16_t restores the sign: the stored bytes FE 66 read as 65126 unsigned and
    // as -410 here.
    auto i16 = [&](const std::vector<unsigned char> &t, size_t at) {
        return int(int16_t(u16(t, at)));
    };
    struct {
        const char *what;
        os2_src s;
        unsigned weight, width, sel;
        int win_asc, win_desc, avg;
    } cases[] = {
        {"plain, a glyph above the line", {0, {0, 1000, 0, 1200}, 1638, -410, 67, -500, 1800},
         400, 5, 0x40, 1800, 500, 1100},
        {"bold italic, the line outside the box", {3, {600}, 1900, -500, 0, -300, 1800}, 700, 5,
         0x21, 1900, 500, 600},
        {"italic condensed", {2 | 32, {}, 800, -200, 0, 0, 0}, 400, 3, 0x01, 800, 200, 0},
        {"extended underlined outlined", {4 | 8 | 64, {}, 0, 0, 0, 0, 0}, 400, 7, 0x4A, 0, 0, 0},
        {"a box past 16 bits is held to it", {1, {}, 0, 0, 0, -40000, 40000}, 700, 5, 0x20,
         40000, 40000, 0},
    };
    for (auto &c : cases) {
        // The code range is the same for all cases, so it is set here and not in the rows; it must
        // be set before make_os2 is called.
        c.s.first = 0x20;
        c.s.last = 0x7E;
        const std::vector<unsigned char> t = make_os2(c.s);
        ASSERT_EQ(t.size(), size_t(os2_len)) << c.what;
        EXPECT_EQ(u16(t, 0), 1u) << c.what;
        EXPECT_EQ(i16(t, 2), c.avg) << c.what;
        EXPECT_EQ(u16(t, 4), c.weight) << c.what;
        EXPECT_EQ(u16(t, 6), c.width) << c.what;
        EXPECT_EQ(u16(t, 62), c.sel) << c.what;
        EXPECT_EQ(u16(t, 64), 0x20u) << c.what;
        EXPECT_EQ(u16(t, 66), 0x7Eu) << c.what;
        EXPECT_EQ(i16(t, 68), std::clamp(c.s.asc, -32768, 32767)) << c.what;
        EXPECT_EQ(i16(t, 70), std::clamp(c.s.desc, -32768, 32767)) << c.what;
        EXPECT_EQ(i16(t, 72), c.s.gap) << c.what;
        EXPECT_EQ(int(u16(t, 74)), std::min(c.win_asc, 0xFFFF)) << c.what;
        EXPECT_EQ(int(u16(t, 76)), std::min(c.win_desc, 0xFFFF)) << c.what;
        // The fixed fields are the defaults every made table has.
        EXPECT_EQ(bytes(t.begin() + 8, t.begin() + 62),
                  hex("00 04 01 F4 01 F4 00 00 01 68 01 F4 01 F4 00 00 01 AE 00 32 01 90 00 00 "
                      "00 00 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
                      "FF FF 00 00 00 00"))
            << c.what;
        // Bytes 78 to 85 are the two code page fields that version 1 adds behind the 78 bytes of
        // version 0.
        EXPECT_EQ(bytes(t.begin() + 78, t.end()), hex("FF FF FF FF FF FF FF FF")) << c.what;
    }
}

// The search range is 16 times the largest power of two not above n, the selector is that power's
// exponent, and the shift is the rest of the 16 * n bytes. For 11 tables: 8 * 16 = 128, 3, and 176
// - 128 = 48.
TEST(dir_hdr, binary_search_values)
{
    struct {
        int n;
        uint16_t sr, es, rs;
    } cases[] = {{1, 16, 0, 0},     {2, 32, 1, 0},     {10, 128, 3, 32}, {11, 128, 3, 48},
                 {12, 128, 3, 64},  {13, 128, 3, 80},  {14, 128, 3, 96}, {15, 128, 3, 112},
                 {16, 256, 4, 0}};
    for (const auto &c : cases) {
        uint16_t sr, es, rs;
        dir_hdr(c.n, sr, es, rs);
        EXPECT_EQ(sr, c.sr) << c.n;
        EXPECT_EQ(es, c.es) << c.n;
        EXPECT_EQ(rs, c.rs) << c.n;
    }
}
