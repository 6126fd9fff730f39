// The resources of a Macintosh resource fork (also the data fork of a
// .dfont), listed from the map and the length words of the data area only:
// no resource's bytes are read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "container/region.h"

struct res_ent {
    uint32_t type;      // four-character code, e.g. 'sfnt'
    int16_t id;
    uint8_t attr;       // the reference's attribute byte
    bool named;
    std::string name;   // Mac Roman bytes, as stored
    uint64_t off;       // file offset of the resource's bytes (past its length word)
    uint32_t len;
};

struct res_fork {
    region at;                   // the fork in the file
    region data, map;            // its data area and map, as file regions
    std::vector<res_ent> ents;   // map order: by type, then as listed
};

// Reads the fork that fills r. False, with out empty, when the header, map,
// type list, reference lists, names or data lengths do not all lie where
// they belong.
bool read_res_fork(const inp_file &f, region r, res_fork &out);
