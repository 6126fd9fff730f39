// A face of the input as read once: its directory and its bitmap tables.
// Each phase that converts the face, and each line that tells of it, takes
// it from here.
#pragma once
#include <cstdint>
#include "sfnt_in/face_info.h"
#include "sfnt_in/tbl.h"

struct sfnt_face {
    sfnt_font font;
    uint32_t dat = 0, loc = 0;   // bdat and bloc, or EBDT and EBLC in their place
    bool strikes = false;        // it has loc: strikes to export
    uint32_t glyphs = 0x10000;   // glyph_count: every glyph ID it names lies below
};

// Reads the face whose directory lies at dir_off of in, its table offsets
// counted from base.
sfnt_face read_face(const inp_file &in, uint64_t dir_off, uint64_t base);
