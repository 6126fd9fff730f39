// The character-to-glyph map the bmf files' codes come from: the cmap
// subtable the run chose (the
// (0,3) one read as format 4, any other in its own format), or from the
// Unicode map made of a Macintosh one.
#pragma once
#include <cstdint>
#include <vector>
#include "cmap/cmap_choice.h"

struct char_map {
    std::vector<uint16_t> gmap;   // code to glyph, 0: none; 65,536 entries once made
    uint16_t mapcnt = 0;   // entries written, saturating at 0xFFFF
};

// Builds m.gmap and m.mapcnt from the face's chosen map.
void make_gmap(const cmap_choice &c, char_map &m);
