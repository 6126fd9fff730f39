// Character codes of a classic Mac family to Unicode: Mac Roman through
// Apple's table, the other scripts through the C library's converter.
#pragma once
#include "base/log.h"
#include "classic/fond.h"
#include "classic/nfnt.h"
#include <cstdint>
#include <string_view>
#include <vector>

// Encodings of a family's codes: a Mac script code 0..32, or one of the
// pictorial encodings of Roman-range families (Text Encoding Converter
// numbering).
inline constexpr int enc_roman = 0, enc_japanese = 1, enc_cyrillic = 7, enc_central_eur = 29;
inline constexpr int enc_symbol = 33, enc_dingbats = 34;

// The encoding of a family: from its id's script, except the pictorial
// families Symbol and Zapf Dingbats, known by name (their ids are Roman).
int fam_enc(const fond &f, std::string_view name);

// The C library's charset for an encoding, or null when it has none (Mac
// Roman too: its table is the program's own).
const char *enc_charset(int enc);

struct code_map {
    int32_t uni[256];   // -1: the code is no character of the encoding
    bool as_is = false; // no converter: every code stands for itself
    int enc = 0;
};

// The table of an encoding: Mac Roman's is Apple's. Without a converter the
// codes are left as they are, with one warning line saying so. A code the
// converter refuses, or that it turns into more than one character or an
// approximation, maps to -1.
code_map make_code_map(int enc, logbuf &log);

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
