// Writing the tables of the TrueType output.
#pragma once
#include <cstddef>
#include <cstdint>
#include "sfnt_in/tbl.h"

inline constexpr const char ttf_write_err[] = "cannot write out-file(ttf)";

// Sum of the big-endian 32-bit words in the first len / 4 * 4 bytes, mod 2^32.
uint32_t sumB32(const unsigned char *p, size_t len);

constexpr uint64_t pad4(uint64_t n)
{
    return (n + 3) & ~uint64_t(3);
}

// Pads the table in buf with zero bytes to a multiple of 4 (buf must have
// room for them), enters its checksum, offset and own length in e, advances
// wpos and returns the padded length.
unsigned long set_tbl(TBLHD *e, unsigned char *buf, unsigned long len);

// Writes to the TrueType output or ends the run with ttf_write_err.
void ttf_write(const void *p, size_t n);

// Opens outputname.ttf and writes every planned table behind the gap kept
// for the directory; closes the input.
void emit_ttf();
