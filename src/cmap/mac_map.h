// A Unicode map made from a Macintosh (1,x) subtable, for a face that has
// no Unicode one.
#pragma once
#include <cstdint>
#include <vector>
#include "cmap/cmap_rec.h"
#include "sfnt_in/rdr.h"

struct uni_pair {
    uint16_t uni;
    uint16_t glyph;
};

struct mac_map {
    int script = 0;                // the (1,x) record's encoding id
    std::vector<uni_pair> pairs;   // ascending, each character once, no glyph 0
    uint32_t dropped = 0;          // characters left out: their glyph is past the face's
};

enum mac_map_res {
    mm_ok,
    mm_none,     // no (1,x) subtable of format 0, 2, 4 or 6 in a script converted
    mm_broken,   // the chosen subtable does not lie in the table
};

// From the first (1,x) record of rs whose subtable is in format 0, 2, 4 or
// 6 and whose script converts, in the view of the whole cmap table. A character two codes give keeps the lower code's glyph;
// codes that are no character below U+FFFF are left out, and so are those
// that name a glyph at or past ng, the face's glyph count.
mac_map_res make_mac_map(rdr cmap, const cmap_recs &rs, uint32_t ng, mac_map &m);
