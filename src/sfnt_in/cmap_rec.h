// The cmap's encoding record list.
#pragma once
#include <cstdint>
#include "sfnt_in/rdr.h"

// Finds the first record with platformID 0 and encodingID 3 in a view that
// starts at the cmap table's first byte and holds its whole record list;
// sets S to the offset of its subtable.
bool cmap_find03(rdr cmap, uint32_t &S);

// Length of the record list of a cmap whose numTables is n.
constexpr uint64_t cmap_recs_len(uint16_t n)
{
    return 4 + 8 * uint64_t(n);
}
