// Bitmap strikes of a bitmap-only TrueType file, built from decoded images:
// EBLC index format 1 over each run of consecutive glyphs, EBDT image
// format 1 (small metrics, byte-aligned rows), which every reader takes.
#pragma once
#include <cstdint>
#include <vector>

// One glyph's image in a strike, cut to its ink: h rows of (w + 7) / 8
// bytes at `at` in its strike's bits. An inkless glyph is 0 x 0.
struct sbit_img {
    uint16_t gid = 0;
    uint8_t w = 0, h = 0;
    int8_t bx = 0, by = 0; // origin to the image's left column and top row (up)
    uint8_t adv = 0;
    uint32_t at = 0;
};

struct sbit_size {
    uint8_t ppem = 0;
    int8_t asc = 0, desc = 0;   // the line's ascent (up) and descent (negative, down)
    std::vector<sbit_img> imgs; // in ascending gid order, each gid once
    std::vector<unsigned char> bits;
};

inline uint32_t sbit_row_bytes(uint8_t w)
{
    return (uint32_t(w) + 7) / 8;
}

// The two tables for the sizes in the order given.
void build_sbits(const std::vector<sbit_size> &sizes, std::vector<unsigned char> &ebdt,
                 std::vector<unsigned char> &eblc);
