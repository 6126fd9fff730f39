// Carried subtables rewritten without the codes that name a glyph the face
// lacks: OTS, and so every browser, refuses a font whose cmap maps a code
// to a glyph at or past numGlyphs.
#pragma once
#include <cstdint>
#include <vector>
#include "sfnt_in/rdr.h"

struct sub_cut {
    std::vector<unsigned char> sub;   // the rewritten subtable; empty: carry it as it is
    uint64_t dropped = 0;             // codes left out
};

// The format 4 subtable in view, with every code that names glyph ng or
// above left out: a segment by delta is cut or split around them, one by
// glyph array is cut at its ends and has those entries zeroed inside, and
// the closing segment maps U+FFFF to glyph 0. Glyph reads past the view
// give glyph 0, as in a reader of the written subtable. Nothing is made
// when no code names such a glyph, or the segment arrays lie past the view.
// "converted cmap outgrows format 4" ends the run for a rewrite past 64 KiB.
sub_cut cut_fmt4(rdr sub, uint32_t ng);

// The format 12 subtable in view (its groups checked to lie in it), each
// group cut to the glyphs below ng.
sub_cut cut_fmt12(rdr sub, uint32_t ng);
