// The bitmap-font (bmf) file of one strike.
#pragma once
#include <cstdint>
#include <string>
#include "platform/arena.h"
#include <vector>
#include "base/log.h"
#include "bmf_out/bmf_layout.h"
#include "bmf_out/names.h"
#include "platform/outfile.h"

// The slot count for mapcnt codes: the smallest power of two not below it.
uint32_t hash_slots(uint32_t cnt);

// One strike file in the making. The header and the glyph area go out
// through the file's window as they are made; the hash table, complete only
// when the strike is, goes into the gap before the glyph area at the end.
struct bmf_file {
    bmf_file() = default;
    explicit bmf_file(arena *m) : slots(m) {}
    ofile out;
    arena_vec<unsigned char> slots;
    uint32_t hdr_len = 0;    // header length, also the hash table's offset
    uint32_t nslot = 0;      // hashsize
    uint32_t used = 0;       // slots taken
    uint64_t area_len = 0;   // glyph area length so far
    // Without to_file there is no bmf file, only its slots: a strike made for
    // its BDF alone drops the codes its bmf file would.
    bool to_file = true;
};

inline constexpr const char bmf_mime[] = "application/x-vnd.Be-bitmap-font";

// The file of an sfnt strike of that size: ofn_<size>.
std::string bmf_path(const std::string &ofn, int ppem);

// One strike file: open in sink, any number of put_slot and record appends,
// close; then, in strike order, commit (when to_file: a file only for the
// BDF has nothing to commit).
void open_bmf(bmf_file &b, glyphwain::sink &sink, const bmf_names &nm, uint32_t hashsize,
              unsigned char ppem, const std::string &ofn, logbuf &log);
// The same, for a file of the given path (the size goes into the header
// and the progress line).
void open_bmf_at(bmf_file &b, glyphwain::sink &sink, const bmf_names &nm, uint32_t hashsize,
                 unsigned char ppem, const std::string &path, logbuf &log);
// Enters code with the offset of the next glyph record. False (with a
// warning) when every slot is taken: the caller then drops that record.
bool put_slot(bmf_file &b, unsigned short code, logbuf &log);
// Where the next glyph record is built (with to_file); room for the
// largest record.
unsigned char *rec_room(bmf_file &b);
// Appends the record of len bytes built there (0 without to_file).
void add_rec(bmf_file &b, int len);
// Appends n records made elsewhere, in order: bytes holds them back to back,
// record k (of code codes[k]) ending at ends[k]. False, with nothing written,
// when the hash table has not a slot left for each.
bool put_recs(bmf_file &b, const unsigned char *bytes, const uint16_t *codes,
              const uint32_t *ends, size_t n);
// Writes the copyright and the hash table: the file is whole, and out takes
// over the sink's output.
void close_bmf(bmf_file &b, const bmf_names &nm, int &out);
// Commits a closed strike file (out is -1 after it).
void commit_bmf(glyphwain::sink &sink, int &out, logbuf &log);
