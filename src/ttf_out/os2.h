// The OS/2 table written for a face that has none, made from what the face
// says of itself: a classic family's strikes, or an sfnt's own tables.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int os2_len = 86;

struct os2_src {
    uint16_t style = 0;                 // macStyle: the QuickDraw style bits
    std::vector<uint16_t> adv;          // every glyph's advance width
    int asc = 0, desc = 0, gap = 0;     // hhea's line, desc negative
    int ymin = 0, ymax = 0;             // head's bounding box
    uint16_t first = 0, last = 0;       // the lowest and highest code the cmap maps
    bool symbol = false;                // the symbol character set alone
};

// The version 1 table, 86 bytes: the metrics, weight, width, style bits and
// character range from s; every other field a fixed default.
std::vector<unsigned char> make_os2(const os2_src &s);
