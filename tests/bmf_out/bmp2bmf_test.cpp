/*
 * Checks the glyph record that bmp2bmf makes from a 1-bit image and its metrics: two constants,
 * the inked box, two advances as floats, then the pixels of the box at four bits each. Fixed cases
 * spell the bytes out in hex, and random images are compared with plain_record(), which works
 * pixel by pixel and shares no code with bmp2bmf. record() is the usual way in and also checks
 * that nothing is written behind the returned length. Further tests give bmp2bmf more, or fewer,
 * bytes than the image needs.
 */
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/bmf.h"
#include <cstring>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include "support/font_kit.h"

namespace {
struct rec_case {
    const char *what;
    uint8_t w, h;
    bytes img;
    int8_t bx, by;
    uint8_t ha, va;
    std::string want;   // the record after the two constants, in hex
};

bytes record(const bytes &img, uint8_t w, uint8_t h, int8_t bx, int8_t by, uint8_t ha,
             uint8_t va)
{
    // The fill value 0xCD runs 8 bytes past the largest record, so a write beyond the returned
    // length shows up.
    bytes out(bmf_rec_max + 8, 0xCD);
    int n = bmp2bmf(rdr{img.data(), img.size()}, w, h, bx, by, ha, va, out.data());
    // Exactly the bytes it returns are written.
    EXPECT_TRUE(std::all_of(out.begin() + n, out.end(), [](uint8_t b) { return b == 0xCD; }));
    out.resize(size_t(n));
    return out;
}

// The record by the plain per-pixel reading of the format, for comparison.
bytes plain_record(const bytes &img, int w, int h, int bx, int by, int ha, int va)
{
    // Rows are not padded: pixel (x, y) is bit y * w + x of the image, most significant bit first.
    auto ink = [&](int x, int y) {
        int n = y * w + x;
        return (img[n / 8] >> (7 - n % 8)) & 1;
    };
    bytes r = hex("49 96 B4 38 49 96 B4 40");
    // The box starts inside out, so an image without ink leaves x0 > x1, the test for blank below.
    int x0 = 9999, y0 = 9999, x1 = -9999, y1 = -9999;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (ink(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    auto f32 = [&](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        add32(r, u);
    };
    if (x0 > x1) {
        add32(r, 0);
        add32(r, 0xFFFFFFFF);
    } else {
        // The vertical bearing is subtracted and the results wrap to 16 bits. In the 5x4 case the
        // ink is at (3, 2) with bearings -1 and 9, which gives 2 and -7, stored as 00 02 FF F9.
        add16(r, uint16_t(x0 + bx));
        add16(r, uint16_t(y0 - by));
        add16(r, uint16_t(x1 + bx));
        add16(r, uint16_t(y1 - by));
    }
    f32(float(ha));
    f32(float(va));
    // Two pixels make a byte, the left one in the high half; where the box has an odd width, the
    // last low half stays 0.
    if (x0 <= x1)
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x += 2)
                r.push_back(uint8_t((ink(x, y) ? 0x70 : 0) | (x < x1 && ink(x + 1, y) ? 7 : 0)));
    return r;
}
}

TEST(bmp2bmf, records_of_the_worked_examples)
{
    const rec_case cases[] = {
        {"width 0", 0, 5, {}, 0, 0, 4, 4, "00 00 00 00 FF FF FF FF 40 80 00 00 40 80 00 00"},
        {"height 0", 5, 0, {}, 0, 0, 0, 0, "00 00 00 00 FF FF FF FF 00 00 00 00 00 00 00 00"},
        {"no ink", 8, 2, {0, 0}, 3, 3, 8, 8, "00 00 00 00 FF FF FF FF 41 00 00 00 41 00 00 00"},
        {"one pixel of a 5x4 image", 5, 4, {0x00, 0x04, 0x00}, -1, 9, 6, 0,
         "00 02 FF F9 00 02 FF F9 40 C0 00 00 00 00 00 00 70"},
        {"8x1 ends inked", 8, 1, {0x81}, 0, 1, 0, 0,
         "00 00 FF FF 00 07 FF FF 00 00 00 00 00 00 00 00 70 00 00 07"},
        {"8x1 all inked", 8, 1, {0xFF}, 0, 1, 0, 0,
         "00 00 FF FF 00 07 FF FF 00 00 00 00 00 00 00 00 77 77 77 77"},
        {"3x3 plus, rows run on across bytes", 3, 3, {0x5D, 0x00}, 1, 7, 5, 12,
         "00 01 FF F9 00 03 FF FB 40 A0 00 00 41 40 00 00 07 00 77 70 07 00"},
        {"large advances", 1, 1, {0x80}, 0, 0, 200, 255,
         "00 00 00 00 00 00 00 00 43 48 00 00 43 7F 00 00 70"},
        {"blank rows above and columns left are cut", 4, 3, {0x03, 0x00}, 0, 0, 0, 0,
         "00 02 00 01 00 03 00 01 00 00 00 00 00 00 00 00 77"},
    };
    // The want strings leave out the two constants that open every record, so they are put in
    // front here.
    for (const rec_case &c : cases) {
        bytes want = hex("49 96 B4 38 49 96 B4 40 " + c.want);
        EXPECT_EQ(record(c.img, c.w, c.h, c.bx, c.by, c.ha, c.va), want) << c.what;
    }
}

TEST(bmp2bmf, agrees_with_a_plain_pixel_reading)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; i++) {
        // The first 20 rounds take sizes near the largest, from 255x255 down to 236x217; the
        // others stay below 40, where empty images also occur.
        int w = i < 20 ? 255 - i : int(rng() % 40), h = i < 20 ? 255 - 2 * i : int(rng() % 40);
        bytes img((size_t(w) * h + 7) / 8);
        // Density 0 sets one pixel in about one byte of 16, 3 inks everything, and 1 and 2 take
        // random bytes.
        int density = int(rng() % 4);   // from sparse to solid
        for (auto &b : img)
            b = uint8_t(density == 0 ? (rng() % 16 == 0 ? 1u << (rng() % 8) : 0)
                        : density == 3 ? 0xFF : rng());
        int8_t bx = int8_t(rng()), by = int8_t(rng());
        uint8_t ha = uint8_t(rng()), va = uint8_t(rng());
        const bytes want = plain_record(img, w, h, bx, by, ha, va);
        ASSERT_EQ(record(img, uint8_t(w), uint8_t(h), bx, by, ha, va), want) << w << "x" << h;
        // Bytes behind the image in its view (the next glyph's, in a strike)
        // are read in place but never reach the record.
        bytes more = img;
        for (int k = 0; k < 40; k++)
            more.push_back(uint8_t(rng()));
        bytes out(bmf_rec_max);
        out.resize(size_t(bmp2bmf(rdr{more.data(), more.size()}, uint8_t(w), uint8_t(h), bx, by,
                                  ha, va, out.data())));
        ASSERT_EQ(out, want) << w << "x" << h << " with bytes behind it";
    }
}

TEST(bmp2bmf, an_image_shorter_than_its_metrics_reads_blank_past_its_end)
{
    // The one byte covers columns 0 to 7 of the first row. The box is therefore 8x1, and the 3
    // absent bytes add no ink to it.
    bytes img = {0xFF};   // 16 x 2 wants 4 bytes
    EXPECT_EQ(record(img, 16, 2, 0, 0, 0, 0),
              hex("49 96 B4 38 49 96 B4 40 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 "
                  "77 77 77 77"));
}
