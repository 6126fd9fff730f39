// Mac script codes to Unicode: Mac Roman, Symbol and Zapf Dingbats through
// Apple's tables, Japanese through the project's Shift-JIS, the other
// scripts through the charset tables of platform/charset.
#pragma once
#include <cstdint>
#include "base/log.h"

// Encodings of Mac text: a Mac script code 0..32, or one of the
// pictorial encodings of Roman-range families (Text Encoding Converter
// numbering).
inline constexpr int enc_roman = 0, enc_japanese = 1, enc_cyrillic = 7, enc_central_eur = 29;
inline constexpr int enc_symbol = 33, enc_dingbats = 34;

// The name of an encoding's charset (glibc's), or null when it has no
// charset table (Mac Roman too: its table is the program's own).
const char *enc_charset(int enc);

struct code_map {
    int32_t uni[256];   // -1: the code is no character of the encoding
    bool as_is = false; // no converter: every code stands for itself
    int enc = 0;
};

// The table of an encoding: Mac Roman's, Symbol's and Zapf Dingbats' are
// Apple's. Without a converter the
// codes are left as they are, with one warning line saying so. A code the
// converter refuses, or that it turns into more than one character or an
// approximation, maps to -1.
code_map make_code_map(int enc, logbuf &log);
