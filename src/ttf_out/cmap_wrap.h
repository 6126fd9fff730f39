// The output's character map: the input's first (0,3) subtable, carried
// unchanged under a single (3,1) encoding record.
#pragma once
#include "sfnt_in/tbl.h"

void wrap_cmap(TBLHD *e);
