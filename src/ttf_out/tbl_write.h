// The TrueType output as it is written: tables placed one after another,
// each entered in the directory with its checksum.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"

inline constexpr const char ttf_write_err[] = "cannot write out-file(ttf)";
// A .ttf past the 4 GiB that sfnt offsets reach.
inline constexpr const char ttf_large_err[] = "out-file(ttf) too large";

// Sum of the big-endian 32-bit words in the first len / 4 * 4 bytes, mod 2^32.
uint32_t sumB32(const unsigned char *p, size_t len);

constexpr uint64_t pad4(uint64_t n)
{
    return (n + 3) & ~uint64_t(3);
}

// The TrueType output being written: the file and its next table offset.
struct ttf_out {
    ofile &out;
    uint64_t wpos = 0;
};

// Enters a table of len bytes placed at o.wpos, with checksum sum, in e; the
// file and wpos advance by the padded length.
void place_tbl(ttf_out &o, TBLHD *e, uint32_t sum, uint32_t len);

// Zero bytes after the len bytes of buf up to a multiple of 4 (buf has room
// for them); returns the padded length.
uint32_t pad_zero(unsigned char *buf, uint64_t len);

// Pads the table in buf with zero bytes to a multiple of 4 (buf must have
// room for them), enters its checksum, offset at o.wpos and own length in
// e, advances wpos and returns the padded length.
unsigned long set_tbl(ttf_out &o, TBLHD *e, unsigned char *buf, unsigned long len);

// Writes to the TrueType output or ends the run with ttf_write_err.
void ttf_write(ttf_out &o, const void *p, size_t n);

inline constexpr const char ttf_mime[] = "application/x-truetype";
