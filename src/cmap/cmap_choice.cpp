/*
 * Chooses a face's character map, trying the Unicode subtables first and a Macintosh one after
 * them, and leaves a failure as text in err for need_map to end the run with.
 */
#include "cmap/cmap_choice.h"
#include "base/count.h"
#include "base/quit.h"

cmap_choice choose_cmap(const sfnt_face &f)
{
    count_step("choose_cmap");
    cmap_choice c;
    const uint32_t tag = tag4("cmap");
    const TBLHD *t = search_tbl(f.font, tag);
    if (!t) {
        c.err = missing_tbl(tag);
        return c;
    }
    const std::string broken = broken_msg(tag);
    if (!tbl_in_file(f.font, *t)) {
        c.err = broken;
        return c;
    }
    c.t = load_whole(f.font, tag);
    const rdr v = c.t.r;
    const cmap_recs rs = read_recs(v);
    // Looked up before the pick, so a format 12 subtable is noted even when the map comes from a
    // Macintosh one.
    c.f12 = find_fmt12(v, rs, c.wide);
    switch (cmap_pick(rs, c.sub_off, &c.bmp)) {
    case cm_found:
        return c;
    case cm_cut:
        c.err = broken;
        return c;
    case cm_none:
        break;
    }
    c.mac = true;
    const mac_map_res r = make_mac_map(v, rs, f.glyphs, c.mm);
    if (r == mm_broken)
        c.err = broken;
    else if (r == mm_none)
        c.err = cmap_fmt_err;
    return c;
}

void need_map(const cmap_choice &c)
{
    if (!c.err.empty())
        quit(c.err);
}
