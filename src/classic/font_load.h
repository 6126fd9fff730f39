// One classic font read from the input for an export: its resource's bytes,
// their reading, and its characters in Unicode order.
#pragma once
#include <vector>
#include "base/log.h"
#include "classic/faces.h"
#include "classic/macuni.h"
#include "classic/nfnt.h"
#include "sfnt_in/inp.h"

struct cls_font {
    std::vector<unsigned char> bytes;   // what f reads
    nfnt f;
    std::vector<nfnt_glyph> glyphs;
    std::vector<uni_glyph> order;
};

// Reads strike s's font into fi. False, with its line in log, when the
// resource lies outside the file or the font is refused.
bool load_font(const inp_file &in, const classic_strike &s, const code_map &map, cls_font &fi,
               logbuf &log);
