// The input font's table directory: finding a table by tag and reading it.
#pragma once
#include <cstdint>
#include <cstdio>
#include "sfnt_in/rdr.h"

// One table directory entry. Big-endian in files; host order in tbldir.
struct TBLHD {
    uint32_t tag;
    uint32_t checkSum;
    uint32_t offset;
    uint32_t length;
};

constexpr uint32_t tag4(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Finds the first directory entry of tag; on success its 16 bytes are in buf
// exactly as read. An entry that could not be read whole never matches.
bool search_tbl(FILE *fp, uint32_t tag, unsigned char *buf);

// The host-order form of an entry that search_tbl left in a buffer.
TBLHD tbl_ent(const unsigned char *ent);

// The input file holds table t whole. Checked before storage is reserved
// for a table, since its length comes from the font.
bool tbl_in_file(const TBLHD &t);

// Reads n bytes at offset off of table t into dst. False when the range lies
// outside the table or the input file does not hold it whole.
bool tbl_read(FILE *fp, const TBLHD &t, uint64_t off, size_t n, unsigned char *dst);

// Reads the whole table of ent into dst, which must hold its length; a table
// that the file cuts short ends the run with "broken table[tag]".
uint32_t load_tbl(FILE *fp, const unsigned char *ent, unsigned char *dst);

// Looks tag up and loads it into storage that fits it (tblbuf when it is
// large enough); a missing table ends the run with missing_msg.
rdr load_whole(FILE *fp, uint32_t tag, const char *missing_msg);

// Ends the run with "broken table[xxxx]", xxxx the input tag.
[[noreturn]] void broken_tbl(uint32_t tag);
