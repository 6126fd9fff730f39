// The character map of a face, chosen once for all its outputs: the
// Unicode subtable the .ttf carries and the bmf and BDF files read, or the
// map made of a Macintosh one when the face has none, and the format 12
// subtable beside it.
#pragma once
#include <string>
#include "cmap/cmap_rec.h"
#include "cmap/fmt12.h"
#include "cmap/mac_map.h"
#include "sfnt_in/sfnt_face.h"

struct cmap_choice {
    tbl_data t;             // the whole table
    std::string err;        // set when there is no map: the run ends with it where one is needed
    bool mac = false;       // made from a Macintosh subtable, in mm
    uint32_t sub_off = 0;   // else the chosen subtable's offset
    bool bmp = false;       // which is the (0,3) one, read as format 4 whatever it says
    mac_map mm;
    f12_res f12 = f12_none;
    rdr wide;               // the format 12 subtable, when f12 is f12_found
};

// Never ends the run: what would end it is kept in err, for the phase that
// needs the map to end it at its own step.
cmap_choice choose_cmap(const sfnt_face &f);

// Ends the run with c.err when the face has no map.
void need_map(const cmap_choice &c);
