#include "ttf_out/plan.h"
#include "sfnt_in/face_info.h"

// The fixed order of the steps is the ascending tag order that an sfnt
// directory requires; nothing is sorted.
void plan_tbl(const sfnt_font &f, bool be, tbl_plan &p)
{
    p.ntbl = 0;
    auto add = [&p](uint32_t tag) { p.tbldir[p.ntbl++] = TBLHD{tag, 0, 0, 0}; };
    auto has = [&f](uint32_t tag) { return search_tbl(f, tag) != nullptr; };
    uint32_t dat, loc;
    bitmap_tags(f, dat, loc);
    if (!be) {
        if (has(dat))
            add(tag4("EBDT"));
        if (has(loc))
            add(tag4("EBLC"));
    }
    add(tag4("OS/2"));
    add(tag4("cmap"));
    if (has(tag4("gasp")))
        add(tag4("gasp"));
    for (uint32_t t : {tag4("glyf"), tag4("head"), tag4("hhea"), tag4("hmtx"), tag4("loca"),
                       tag4("maxp"), tag4("name"), tag4("post")})
        add(t);
    if (has(tag4("vhea")))
        add(tag4("vhea"));
    if (has(tag4("vmtx")))
        add(tag4("vmtx"));
}
