// PNG pictures of a bmf file's glyphs, upright as they are meant to be seen.
#pragma once
#include "view/bmf_read.h"
#include <cstdint>
#include <string>
#include <vector>

// How a contact sheet is drawn: screen pixels per glyph pixel, glyphs per
// row (0: chosen by the glyph count) and the codes it shows.
struct sheet_opts {
    int scale = 2, cols = 0;
    uint32_t lo = 0, hi = 0xFFFF;
};

// The glyphs of codes lo to hi in code order, each in a cell labelled with
// its code in hex. False with err set when the picture cannot be written.
bool write_sheet(const bmf_font &f, const char *path, const sheet_opts &o, std::string &err);

// The codes set as one line on a common baseline, each glyph placed at the
// pen and the pen moved by its advance; a code without a record is drawn
// as an empty box.
bool write_line(const bmf_font &f, const std::vector<uint32_t> &codes, const char *path, int scale,
                std::string &err);
