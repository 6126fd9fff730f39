// A character map of one Microsoft encoding record and its format 4
// subtable, made from a font's own list of codes.
#pragma once
#include <cstdint>
#include <vector>

struct code_gid {
    uint16_t code;
    uint16_t gid;
};

// cmap with the single record (3, enc) for the pairs, in ascending code
// order, each code once (0xFFFF is left out: it ends the subtable).
std::vector<unsigned char> make_cmap4(uint16_t enc, const std::vector<code_gid> &m);
