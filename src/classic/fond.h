// A classic Mac font family (FOND resource): its id, script and the sizes
// and styles of its members.
#pragma once
#include "base/log.h"
#include "sfnt_in/rdr.h"
#include <cstdint>
#include <vector>

// Header fields, from the resource's start.
inline constexpr int fond_flags = 0, fond_fam_id = 2, fond_first = 4, fond_last = 6;
inline constexpr int fond_hdr_len = 52; // the association table follows
inline constexpr int fond_ent_len = 6;  // size, style, resource id

// One member of the family.
struct fond_ent {
    uint16_t size = 0;  // in points; 0 for an outline sfnt
    uint16_t style = 0; // bit 0 bold, 1 italic, 2 underline, 3 outline, 4 shadow,
                        // 5 condensed, 6 extended
    int16_t id = 0;     // resource id of the NFNT or FONT (the sfnt for size 0)
};

struct fond {
    uint16_t flags = 0;
    int16_t fam_id = 0;
    int16_t first = 0, last = 0; // character range of the family
    std::vector<fond_ent> ents;  // in the resource's order
};

// Reads a FOND. False (with a warning) when it is too short for its header
// and the association count; entries past its end are warned about and left
// out.
bool fond_read(rdr res, fond &f, logbuf &log);

// Mac script code (0 Roman ... 32) of a family id: 0..16383 are Roman, then
// each further script owns 512 ids. Ids outside say nothing: Roman.
int fam_script(int16_t fam_id);

// An old FONT resource's id packs the family and the size (size 0: the
// resource that only carries the family's name).
constexpr int font_res_fam(int16_t id)
{
    return (id & 0x7FFF) >> 7;
}
constexpr int font_res_size(int16_t id)
{
    return id & 0x7F;
}
