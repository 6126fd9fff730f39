// One strike as a BDF 2.1 file, made from its decoded glyph images, as they
// come from the strike's walk.
#pragma once
#include <cstdint>
#include <string>
#include "sfnt_in/ink_rows.h"

// What the header says beyond what the glyphs give.
struct bdf_head {
    std::string family{}, style{}, copyright{};
    int size = 0;              // pixels per em, the point size at 72 dpi
    int ascent = 0, descent = 0;   // the strike's line metrics, above and below the baseline
    bool font_specific = false;    // codes are the font's own, not Unicode
};

// A strike's BDF in the making: the glyphs' text as they come, in
// ascending code order, and what the header needs of them.
struct bdf_font {
    bdf_head h;
    std::string body;          // STARTCHAR .. ENDCHAR of each glyph
    uint32_t chars = 0;
    int64_t width_sum = 0;     // of the DWIDTHs
    int min_w = 0, max_w = 0;
    int box_x0 = 0, box_y0 = 0, box_x1 = 0, box_y1 = 0;   // union of the ink, y down
    bool inked = false;        // a glyph with a dark pixel seen
    int32_t first = -1, last = -1;   // the first and last code taken
    bool has_fffd = false, has_space = false;   // for DEFAULT_CHAR
};

// Starts f over for a strike with header h and about glyphs glyphs.
void bdf_begin(bdf_font &f, bdf_head h, size_t glyphs);

// BDF has one bit a pixel: a grey pixel is dark from this level, the
// middle of 0 to 7.
inline constexpr int bdf_dark = 4;

// Adds the glyph of code: its dark pixels as rows, the image's top left at
// (bx, by) from the origin (y up), its advance adv pixels. A code no higher
// than the last is left out: glyphs come in code order, and a second one
// for a code would be a second glyph of one encoding.
void bdf_add(bdf_font &f, uint16_t code, const ink_rows &dark, int bx, int by, int adv);

// Appends the glyphs of src, all of codes above dst's, to dst: a strike's
// glyphs made in pieces on several threads, joined in code order.
void bdf_join(bdf_font &dst, const bdf_font &src);

// The file is the header (through CHARS), the body, and bdf_tail.
std::string bdf_header(const bdf_font &f);
inline constexpr char bdf_tail[] = "ENDFONT\n";

inline std::string bdf_text(const bdf_font &f)
{
    return bdf_header(f) + f.body + bdf_tail;
}

// The file of a strike: ofn_<size>.bdf (path is its bmf file's name).
inline std::string bdf_path(const std::string &bmf_path)
{
    return bmf_path + ".bdf";
}
