// The face's whole Unicode repertoire, carried under --all-tables.
#pragma once
#include "cmap/cmap_rec.h"
#include "sfnt_in/rdr.h"

enum f12_res {
    f12_found,
    f12_none,     // no (0,4), (0,6) or (3,10) record of a format 12 subtable
    f12_broken,   // the first such subtable runs past the table
};

// The first (0,4), (0,6) or (3,10) record of rs whose subtable is in
// format 12, as its length gives it, in the view of the whole cmap table.
f12_res find_fmt12(rdr cmap, const cmap_recs &rs, rdr &sub);
