// The charsets of the Mac scripts the program has no table of its own
// for, as data: made once from glibc's iconv by tools/mkcharsets.py, so
// that every build converts each script alike, whatever its C library has.
#pragma once
#include <cstddef>
#include <cstdint>

struct cs_table {
    int enc;                 // the Mac script code
    const char *name;        // glibc's name for it, as lines give it
    const uint16_t *one;     // each single byte's character
    const uint8_t *row;      // each lead byte's row in two, from 1; 0: no lead. Null: no two-byte codes
    uint8_t trail_lo, trail_hi;
    const uint16_t *two;     // rows of trail_hi - trail_lo + 1 characters
};

inline constexpr size_t cs_count = 6;
extern const cs_table cs_tables[cs_count];

// The table of a script, or null.
const cs_table *cs_of(int enc);

// The character of code (one byte up to 0xFF, else two, high byte first),
// or -1 when it is no single character of the charset.
int32_t cs_uni(const cs_table &t, uint32_t code);
