// The output's character map: the input's chosen Unicode subtable, carried
// unchanged under a single (3,1) encoding record, or one made in format 4
// from a Macintosh subtable when the face has no Unicode one. With all, a
// format 12 Unicode subtable goes beside it under (3,10). Codes that name a
// glyph the face lacks are left out, with a line for each subtable.
#pragma once
#include <cstdint>
#include "base/log.h"
#include "cmap/cmap_choice.h"
#include "sfnt_in/sfnt_face.h"
#include "ttf_out/tbl_write.h"

// The codes the written cmap maps, as OS/2 gives them: 0 and 0 for none,
// a last of 0xFFFF when the format 12 subtable reaches past the BMP.
struct cmap_span {
    uint16_t first = 0, last = 0;
};

// Writes the cmap of face f, whose map c chose, as table e.
cmap_span wrap_cmap(const sfnt_face &f, const cmap_choice &c, ttf_out &o, TBLHD *e, bool all,
                    logbuf &log);
