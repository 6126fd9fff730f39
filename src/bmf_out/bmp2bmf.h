// One glyph record of a bmf file, made from a bit-aligned glyph image.
#pragma once
#include <cstdint>
#include "sfnt_in/ink_rows.h"
#include "sfnt_in/rdr.h"

// Record layout.
inline constexpr int rec_left = 8, rec_top = 10, rec_right = 12, rec_bottom = 14,
                     rec_hadv = 16, rec_vadv = 20, rec_pix = 24;
// The four-bit value of an ink pixel; a blank one is 0.
inline constexpr int rec_ink = 7;
inline constexpr float rec_c1 = 1234567.0f, rec_c2 = 1234568.0f;

// Bytes of a width x height image at one bit per pixel, rows not padded.
constexpr uint32_t img_bytes(uint32_t w, uint32_t h)
{
    return (w * h + 7) / 8;
}

// The box of a record without ink: left and top 0, right and bottom -1, no
// pixel rows. Returns the record's length.
int blank_box(unsigned char *dst);

// Builds the record of an image (bit n = y * width + x, most significant bit
// first) cut to its ink box, at four bits per pixel, into dst; returns its
// length. Bits beyond img are taken as blank; bytes of img beyond the
// image's own may be read (to read in place) but never change the record.
int bmp2bmf(rdr img, uint8_t width, uint8_t height, int8_t bx, int8_t by, uint8_t hadv,
            uint8_t vadv, unsigned char *dst);

// The record of rows load_bits made, the same as bmp2bmf's of their image:
// the half of bmp2bmf after its look at the image, for a caller that makes
// a BDF glyph of the same rows.
int rows2bmf(const ink_rows &r, int8_t bx, int8_t by, uint8_t hadv, uint8_t vadv,
             unsigned char *dst);
