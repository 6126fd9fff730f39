// glyf and loca from contours in font units: simple glyphs of on-curve
// points, no instructions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "outline/trace.h"

struct glyf_box {
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct glyf_tbl {
    std::vector<unsigned char> glyf;
    std::vector<uint32_t> offs; // loca: where each glyph starts, and the end
    uint16_t max_pts = 0, max_cont = 0;
};

// The most points and contours a simple glyph holds (endPtsOfContours and
// maxp are 16-bit).
inline constexpr size_t glyf_pts_max = 0xFFFF;

// Appends one glyph of the contours (font units, none of them empty) and
// returns its box; no contours give an empty glyph (a zero-length entry)
// and a box of 0. False, and nothing appended, when the glyph holds more
// than glyf_pts_max points.
bool add_glyph(glyf_tbl &t, const px_outline &o, glyf_box &box);

// loca in the long format (head's indexToLocFormat 1).
std::vector<unsigned char> loca_long(const glyf_tbl &t);
