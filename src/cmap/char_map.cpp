#include "cmap/char_map.h"
#include <algorithm>
#include "base/quit.h"
#include "cmap/cmap_rec.h"
#include "cmap/mac_map.h"
#include "cmap/sub_walk.h"
#include "sfnt_in/face_info.h"

void make_gmap(const sfnt_font &f, char_map &m)
{
    const uint32_t cmap = tag4("cmap");
    m.gmap.assign(65536, 0);
    m.mapcnt = 0;
    const tbl_data d = load_whole(f, cmap, "not found table[cmap]");
    const rdr t = d.r;
    uint32_t S = 0;
    bool bmp = false;
    const cmap_pick_res pk = cmap_pick(t, S, &bmp);
    if (pk == cm_cut)
        broken_tbl(cmap);
    if (pk == cm_none) {
        // The codes the .ttf's made (3,1) subtable maps.
        const mac_map mm = need_mac_map(t, glyph_count(f), cmap);
        for (const uni_pair &p : mm.pairs)
            m.gmap[p.uni] = p.glyph;
        m.mapcnt = static_cast<uint16_t>(std::min<size_t>(mm.pairs.size(), 0xFFFF));
        return;
    }
    uint16_t L;
    if (!rd_u16(t, uint64_t(S) + 2, L))
        broken_tbl(cmap);
    if (L == 0)
        quit("not support cmap format");
    uint32_t visits = 0;
    auto put = [&](uint32_t c, uint16_t g) {
        m.gmap[c] = g;
        if (visits < 0xFFFF)
            visits++;   // saturates: the hash table is as large as it gets
    };
    // The (0,3) subtable is read as format 4 whatever it says; any other in
    // its own format.
    const walk_res r = bmp ? walk_fmt4(t, S, put) : walk_sub(t, S, put);
    if (r == wk_broken)
        broken_tbl(cmap);
    if (r == wk_format)
        quit("not support cmap format");
    m.mapcnt = static_cast<uint16_t>(visits);
}
