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
    bool stub = false;   // ends before its location table: no glyph
};

struct classic_face {
    std::string place;     // e.g. "dfont > FOND id 3 'Geneva'"
    // The family's name as stored (Mac Roman): the FOND's, else its first
    // font's, else "Untitled-<FOND id>".
    std::string res_name;
    fond fd;               // empty for a font no FOND names
    // In the FOND's order, else by id; each resource at most once a style.
    std::vector<classic_strike> strikes;
    // What was wrong with the FOND (a short table, members the file lacks)
    // and the entries passed over: lines kept for the export, since the
    // faces are found quietly.
    std::string notes;
};

// Finds them in every fork of fs, in fork order. A FOND entry names an NFNT
// of its id, else a FONT; size-0 entries are outline sfnts and no strikes.
// Of the entries of one style that name one resource, the one whose size is
// the font's own height (else the first) is the strike; the others are told
// in the notes. The fonts of one style read at most the fork's data area,
// which only resources that overlap can pass.
void find_classic(const face_set &fs, std::vector<classic_face> &out, logbuf &log);

// Whether every font of the face is a stub: it has no bitmap at all.
bool classic_stub(const classic_face &cf);
