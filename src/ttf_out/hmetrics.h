// The horizontal metrics a bitmap-only face lacks, made from its strikes:
// FreeType takes no sfnt without hhea and hmtx.
#pragma once
#include "sfnt_in/sfnt_face.h"
#include <vector>

struct hmetrics {
    std::vector<unsigned char> hhea, hmtx;
};

// The smallest consistent pair: the ascender and descender of the largest
// strike's horizontal line metrics and one advance per glyph from that
// strike's glyph metrics, all scaled from its pixels per em to the face's
// unitsPerEm; glyphs it has no image for get 0.
void make_hmetrics(const sfnt_face &face, hmetrics &hm);
