// Walking a cmap subtable of format 0, 2, 4 or 6, code by code.
#pragma once
#include <cstdint>
#include <functional>
#include "sfnt_in/rdr.h"

enum walk_res {
    wk_ok,
    wk_broken,   // the subtable's fixed part does not lie in the view
    wk_format,   // a format other than 0, 2, 4 and 6
};

// Calls visit(code, glyph) for each code the subtable at offset S of view t
// covers, glyph 0 included, in the subtable's own order. Format 2 codes are
// the byte itself for a one-byte character and high << 8 | low for a
// two-byte one. Glyph reads past the view give glyph 0. Format 4 reads its
// glyph arrays wherever the view reaches, as a whole cmap table holds them.
walk_res walk_sub(rdr t, uint64_t S, const std::function<void(uint32_t, uint16_t)> &visit);

// The format 4 walk alone (the (0,3) subtable is read so whatever its
// format field says).
walk_res walk_fmt4(rdr t, uint64_t S, const std::function<void(uint32_t, uint16_t)> &visit);
