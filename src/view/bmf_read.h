// A bmf file read back and checked: plain structs over the file's bytes.
#pragma once
#include "sfnt_in/rdr.h"
#include <cstdint>
#include <string>
#include <vector>

struct bmf_glyph {
    uint16_t code = 0;
    uint32_t slot = 0;
    uint32_t off = 0, len = 0;                           // the record's file offset and length
    int16_t left = 0, top = -1, right = -1, bottom = -1; // inclusive, y down from baseline
    float hadv = 0, vadv = 0;
    rdr pix; // the ink box at four bits per pixel, rows of (width + 1) / 2 bytes
};

struct bmf_font {
    std::string family, style, copyright;
    uint16_t size = 0, mask = 0;
    uint32_t hdr_len = 0, slots = 0, used = 0;
    uint32_t area_off = 0, area_len = 0; // the glyph area
    std::vector<bmf_glyph> glyphs;       // by code, then slot
    std::vector<int32_t> slot_glyph;     // index into glyphs, -1 for a free slot
    std::vector<uint16_t> slot_code;
};

inline bool glyph_blank(const bmf_glyph &g)
{
    return g.right < g.left;
}

// The four-bit value of pixel (x, y) in glyph coordinates; 0 outside the box.
int glyph_px(const bmf_glyph &g, int x, int y);

// Parses and checks a whole file. On failure err holds one line saying what
// is wrong and where; f is then not to be used.
bool bmf_read(rdr file, bmf_font &f, std::string &err);

// The glyph of code as a reader of the format finds it: its hash slot and
// the probe sequence from there. Null when the code has no record.
const bmf_glyph *bmf_find(const bmf_font &f, uint16_t code);

// Reads a whole file into buf; false with err set when it cannot.
bool load_file(const char *path, std::vector<unsigned char> &buf, std::string &err);
