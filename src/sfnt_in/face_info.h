// What --list shows of a face and what --face=NAME matches: its names,
// glyph count and bitmap sizes, read from its own tables.
#pragma once
#include <string>
#include <vector>
#include "sfnt_in/tbl.h"

struct face_info {
    std::string family, style, full, ps;   // UTF-8; empty when the font has none
    int glyphs = -1;                       // maxp's numGlyphs, -1 without maxp
    std::vector<int> sizes;                // ppemY of each strike
};

// Name records are taken Macintosh English first, else Windows Unicode
// English; the sizes from loc, the face's bloc or EBLC. Nothing here ends
// the run: a damaged table leaves a field empty.
void read_face_info(const sfnt_font &f, uint32_t loc, face_info &fi);

// maxp's numGlyphs: every glyph ID the face may name lies below it. 65,536
// when the face has no maxp that says, so that nothing is taken as missing.
uint32_t glyph_count(const sfnt_font &f);

// The bitmap tables of a face: bdat and bloc, or EBDT and EBLC in their
// place when it has neither (and has one of those).
void bitmap_tags(const sfnt_font &f, uint32_t &dat, uint32_t &loc);
