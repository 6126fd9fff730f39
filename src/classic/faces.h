// The classic bitmap fonts of the input's resource forks as faces: one per
// FOND family, and one per bitmap font (or FONT family) that no FOND names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "base/log.h"
#include "classic/fond.h"
#include "container/face.h"

struct classic_strike {
    uint32_t type = 0;   // 'NFNT' or 'FONT'
    int16_t id = 0;
    uint16_t size = 0, style = 0;
    uint64_t off = 0;    // the resource's bytes in the stream
    uint32_t len = 0;
};

struct classic_face {
    std::string place;     // e.g. "dfont > FOND id 3 'Geneva'"
    std::string res_name;  // the family's name as stored (Mac Roman)
    fond fd;               // empty for a font no FOND names
    std::vector<classic_strike> strikes;   // in the FOND's order, else by id
    // What was wrong with the FOND (a short table, members the file lacks):
    // warning lines kept for the export, since the faces are found quietly.
    std::string notes;
};

// Finds them in every fork of fs, in fork order. A FOND entry names an NFNT
// of its id, else a FONT; size-0 entries are outline sfnts and no strikes.
void find_classic(const face_set &fs, std::vector<classic_face> &out, logbuf &log);
