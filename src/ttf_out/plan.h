// Which tables the TrueType output holds, in directory order.
#pragma once
#include <vector>
#include "base/log.h"
#include "sfnt_in/sfnt_face.h"

// The planned output directory, filled in as the tables are written.
struct tbl_plan {
    std::vector<TBLHD> tbldir;   // output tags in ascending order
    std::vector<uint32_t> src;   // the input table each is made from; 0: none
    bool bitmap_only = false;    // the face has bhed and no head
    bool all = false;            // --all-tables
};

// Fills the tags of p: the fixed set of a TrueType file (10 to 21
// entries, the hinting tables among them when the face has them), or of a
// bitmap-only one; with all, every other table of the
// face too, each input tag at most once per output tag. be leaves the
// bitmaps out of a face with outlines (a glyf of some length). Tables left
// out under all get a line each.
void plan_tbl(const sfnt_face &face, bool be, bool all, tbl_plan &p, logbuf &log);
