// The input font's table directory, read once: finding a table by tag and
// reading it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/bigmem.h"
#include "sfnt_in/inp.h"
#include "sfnt_in/rdr.h"

// One table directory entry. Big-endian in files; host order in memory.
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

// The font a run reads: where its directory lies in the input and the
// entries of that directory.
struct sfnt_font {
    inp_file in;
    uint64_t top = 0;    // file offset of the sfnt's version word
    uint64_t base = 0;   // file offset its table offsets count from
    // The entries the file holds whole, in directory order; reading stops at
    // the first entry cut short by the end of the file.
    std::vector<TBLHD> dir;
};

// Reads the directory at f.top into f.dir.
void read_dir(sfnt_font &f);

// The first entry of tag, or null.
const TBLHD *search_tbl(const sfnt_font &f, uint32_t tag);

// The input file holds table t whole. Checked before storage is reserved
// for a table, since its length comes from the font.
bool tbl_in_file(const sfnt_font &f, const TBLHD &t);

// Reads n bytes at offset off of table t into dst. False when the range lies
// outside the table or the input file does not hold it whole.
bool tbl_read(const sfnt_font &f, const TBLHD &t, uint64_t off, size_t n, unsigned char *dst);

// Reads the whole table t into dst, which must hold its length; a table
// that the file cuts short ends the run with "broken table[tag]".
uint32_t load_tbl(const sfnt_font &f, const TBLHD &t, unsigned char *dst);

// The first bytes of table tag, at most cap of them; false when the face
// lacks it or the file cuts it short. Nothing here ends the run.
bool load_part(const sfnt_font &f, uint32_t tag, uint32_t cap, std::vector<unsigned char> &v);

// A table read whole, in storage of its own that goes with it.
struct tbl_data {
    big_mem mem;
    rdr r;   // the table's bytes, in mem
};

// Storage for n bytes of loaded tables (a page for n 0, so that an empty
// table's view has a place), not cleared: every load writes what it reads.
big_mem tbl_mem(size_t n);

// Looks tag up and reads it whole; a missing table ends the run with
// "not found table[tag]", one the file cuts short with "broken table[tag]".
tbl_data load_whole(const sfnt_font &f, uint32_t tag);

// "not found table[xxxx]": the run's end when table xxxx is needed and
// missing; quit_missing ends it so.
std::string missing_tbl(uint32_t tag);
[[noreturn]] void quit_missing(uint32_t tag);

// "broken table[xxxx]", xxxx the input tag: the run's end when table xxxx
// does not read; broken_tbl ends it so.
std::string broken_msg(uint32_t tag);
[[noreturn]] void broken_tbl(uint32_t tag);

// The four letters of a tag, for a message: a byte outside printable
// ASCII is shown as ?.
std::string tag_str(uint32_t tag);
