// Which tables the TrueType output holds, in directory order.
#pragma once
#include "sfnt_in/tbl.h"

inline constexpr int TBLDIR_MAX = 20;

// The planned output directory, filled in as the tables are written.
struct tbl_plan {
    TBLHD tbldir[TBLDIR_MAX] = {};
    int ntbl = 0;
};

// Fills the tags of p (10 to 15 entries); be leaves the bitmaps out.
void plan_tbl(const sfnt_font &f, bool be, tbl_plan &p);
