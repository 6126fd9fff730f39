// The pure pieces of the TrueType output: word sum, table placement, the
// default OS/2 table and the directory header.
#include <gtest/gtest.h>
#include "support/font_kit.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"
#include "ttf_out/os2.h"

// A tail shorter than a word adds nothing, so a table has to be padded before its sum is taken.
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

TEST(set_tbl, pads_with_zeros_and_enters_own_length)
{
    struct {
        unsigned long len;
        unsigned long padded;
    } cases[] = {{0, 0}, {1, 4}, {54, 56}, {56, 56}, {86, 88}};
    for (const auto &c : cases) {
        ofile f;
        // 172 is the first byte behind a directory of ten tables: 12 + 16 * 10.
        ttf_out o{f, 172};
        unsigned char buf[100];
        std::fill(buf, buf + sizeof buf, 0xAB);   // stale bytes of an earlier table
        TBLHD e{0x68656164, 0, 0, 0};
        EXPECT_EQ(set_tbl(o, &e, buf, c.len), c.padded);
        for (unsigned long i = c.len; i < c.padded; i++)
            EXPECT_EQ(buf[i], 0) << "padding of " << c.len;
        EXPECT_EQ(e.tag, 0x68656164u);
        EXPECT_EQ(e.offset, 172u);
        // The entry keeps the length without padding while the write position moves by the padded
        // one: 54 bytes are entered as 54 and take the position to 172 + 56 = 228.
        EXPECT_EQ(e.length, c.len);
        EXPECT_EQ(e.checkSum, sumB32(buf, c.padded));
        EXPECT_EQ(o.wpos, 172 + c.padded);
    }
}

TEST(make_os2, is_the_fixed_86_bytes_with_its_checksum)
{
    const bytes want = hex(
        "00 01 01 F4 01 F4 00 05 00 04 01 F4 01 F4 00 00 01 68 01 F4 01 F4 00 00 01 AE 00 32 "
        "01 90 00 00 00 00 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
        "FF FF 00 00 00 00 00 00 00 01 FF FE 03 5C FF 74 00 00 03 5C 00 8C FF FF FF FF FF FF "
        "FF FF 00 00");
    ASSERT_EQ(want.size(), 88u);
    unsigned char buf[256];
    std::fill(buf, buf + sizeof buf, 0x5A);   // whatever a lookup left there
    make_os2(buf);
    ofile f;
    ttf_out o{f, 0};
    TBLHD e{};
    EXPECT_EQ(set_tbl(o, &e, buf, os2_len), 88u);
    // A byte that make_os2 left unset would still be 0x5A and show here; the last two bytes
    // compared are the padding added by set_tbl.
    EXPECT_EQ(bytes(buf, buf + 88), want);
    EXPECT_EQ(e.checkSum, 0x0E7208DBu);
    EXPECT_EQ(e.length, 86u);
}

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
        // With p the largest power of two not above n, sr is 16 * p, es is log2 of p and rs is 16
        // * n - sr: ten tables give 16 * 8 = 128, 3 and 160 - 128 = 32.
        dir_hdr(c.n, sr, es, rs);
        EXPECT_EQ(sr, c.sr) << c.n;
        EXPECT_EQ(es, c.es) << c.n;
        EXPECT_EQ(rs, c.rs) << c.n;
    }
}
