// The cmap's header and encoding records, read and written here alone, and
// the choice of the subtable a run carries.
#pragma once
#include <cstdint>
#include <vector>
#include "sfnt_in/rdr.h"

struct cmap_rec {
    uint16_t pid, eid;
    uint32_t off;   // the subtable, from the table's start
};

// Length of the record list of a cmap whose numTables is n.
uint64_t cmap_recs_len(uint16_t n);

// The numTables of the cmap in view; false when it lies past the view.
bool rd_cmap_count(rdr cmap, uint16_t &n);

// Record i of the cmap in view; false when it lies past the view.
bool rd_cmap_rec(rdr cmap, uint32_t i, cmap_rec &r);

// Writes a header of n records (version 0) at t, and record i of it.
void put_cmap_hdr(unsigned char *t, uint16_t n);
void put_cmap_rec(unsigned char *t, uint32_t i, const cmap_rec &r);

// The records that lie in the view (which starts at the cmap table's first
// byte), in table order: the one walk of the list that every choice of a
// subtable reads. cut tells that the table ends inside the list.
struct cmap_recs {
    std::vector<cmap_rec> r;
    bool cut = false;
};
cmap_recs read_recs(rdr cmap);

// The run's end where a face has no map that can be read, and where a map
// made in format 4 passes its 16-bit length.
inline constexpr char cmap_fmt_err[] = "not support cmap format";
inline constexpr char fmt4_full_err[] = "converted cmap outgrows format 4";

enum cmap_pick_res {
    cm_found,   // sub_off is the chosen subtable's offset
    cm_none,    // the whole list holds no usable record
    cm_cut,     // the table ends inside the list before a usable record
};

// Chooses the subtable a run carries: the first Unicode BMP (0,3) record;
// failing that the first (0,0) or (0,1); failing that the first Microsoft
// Unicode (3,1). *bmp, when given, tells whether the choice is the (0,3)
// record.
cmap_pick_res cmap_pick(const cmap_recs &rs, uint32_t &sub_off, bool *bmp = nullptr);
