// The codes of a classic Mac family in Unicode order: which encoding a
// family is in, and its glyphs sorted by their characters.
#pragma once
#include "base/log.h"
#include "platform/mac_enc.h"
#include "classic/fond.h"
#include "classic/nfnt.h"
#include <cstdint>
#include <string_view>
#include <vector>

// The encoding of a family: from its id's script, except the pictorial
// families Symbol and Zapf Dingbats, known by name (their ids are Roman).
int fam_enc(const fond &f, std::string_view name);

// The codes of one font of a family of map: in a Roman family the symbols
// Chicago and the other system fonts draw at control codes, 0x11-0x13 (the
// command key, check mark and diamond) where they hold ink, and 0x14 (the
// Apple logo) where the font has no 0xF0, Mac Roman's place for it.
code_map font_codes(const code_map &map, const nfnt &f, const std::vector<nfnt_glyph> &glyphs);

// A glyph by its Unicode value; g indexes the glyph list.
struct uni_glyph {
    uint32_t uni;
    int g;
};

// The glyphs in ascending Unicode order, as a strike enters them. Codes
// without a character are dropped and two codes of one character keep the
// lower; each is told in one warning line per font.
std::vector<uni_glyph> uni_order(const std::vector<nfnt_glyph> &glyphs, const code_map &m,
                                 int font_id, logbuf &log);
