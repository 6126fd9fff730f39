// The output's character map: the input's first (0,3) subtable, carried
// unchanged under a single (3,1) encoding record.
#pragma once
#include "sfnt_in/tbl.h"
#include "ttf_out/emit.h"

void wrap_cmap(const sfnt_font &f, ttf_out &o, TBLHD *e);
