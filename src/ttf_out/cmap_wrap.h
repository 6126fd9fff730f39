// The output's character map: the input's chosen Unicode subtable, carried
// unchanged under a single (3,1) encoding record, or one made in format 4
// from a Macintosh subtable when the face has no Unicode one. With all, a
// format 12 Unicode subtable goes beside it under (3,10).
#pragma once
#include "base/log.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/tbl_write.h"

void wrap_cmap(const sfnt_font &f, ttf_out &o, TBLHD *e, bool all, logbuf &log);
