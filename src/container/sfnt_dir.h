// Bare sfnt table directories and TrueType collections inside a region.
#pragma once
#include <cstdint>
#include <vector>
#include "container/region.h"

// The versions a bare sfnt may begin with: "true", 1.0, "OTTO", "typ1". The
// last two are listed so that the run can refuse them by name.
bool sfnt_known(uint32_t version);

// The table directory at the start of r has at least one record and lies
// inside r whole; version is its first word.
bool sfnt_dir_fits(const inp_file &f, region r, uint32_t &version);

struct ttc_face {
    uint64_t dir_off;   // file offset of the face's table directory
    uint32_t version;
};

// r begins with a collection ("ttcf" 1.0 or 2.0) whose every face has a
// directory inside r; faces in the collection's order.
bool read_ttc(const inp_file &f, region r, std::vector<ttc_face> &faces);
