// The cmap's encoding record list.
#pragma once
#include <cstdint>
#include "sfnt_in/rdr.h"

enum cmap_pick_res {
    cm_found,   // S is the chosen subtable's offset
    cm_none,    // the whole list holds no usable record
    cm_cut,     // the table ends inside the list before a usable record
};

// Chooses the subtable a run carries, from the records that lie in the view
// (which starts at the cmap table's first byte): the first Unicode BMP (0,3)
// record; failing that the first (0,0) or (0,1); failing that the first
// Microsoft Unicode (3,1). *bmp, when given, tells whether the choice is the
// (0,3) record.
cmap_pick_res cmap_pick(rdr cmap, uint32_t &S, bool *bmp = nullptr);

// Length of the record list of a cmap whose numTables is n.
constexpr uint64_t cmap_recs_len(uint16_t n)
{
    return 4 + 8 * uint64_t(n);
}
