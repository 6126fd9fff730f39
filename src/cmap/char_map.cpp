#include "cmap/char_map.h"
#include <algorithm>
#include "base/quit.h"
#include "cmap/sub_walk.h"

void make_gmap(const cmap_choice &c, char_map &m)
{
    need_map(c);
    const uint32_t cmap = tag4("cmap");
    m.gmap.assign(65536, 0);
    m.mapcnt = 0;
    if (c.mac) {
        // The codes the .ttf's made (3,1) subtable maps.
        for (const uni_pair &p : c.mm.pairs)
            m.gmap[p.uni] = p.glyph;
        m.mapcnt = static_cast<uint16_t>(std::min<size_t>(c.mm.pairs.size(), 0xFFFF));
        return;
    }
    const rdr t = c.t.r;
    uint16_t sub_len;
    if (!rd_u16(t, uint64_t(c.sub_off) + 2, sub_len))
        broken_tbl(cmap);
    if (sub_len == 0)
        quit(cmap_fmt_err);
    uint32_t visits = 0;
    auto put = [&](uint32_t code, uint16_t g) {
        m.gmap[code] = g;
        if (visits < 0xFFFF)
            visits++;   // saturates: the hash table is as large as it gets
    };
    // The (0,3) subtable is read as format 4 whatever it says; any other in
    // its own format.
    const walk_res r = c.bmp ? walk_fmt4(t, c.sub_off, put) : walk_sub(t, c.sub_off, put);
    if (r == wk_broken)
        broken_tbl(cmap);
    if (r == wk_format)
        quit(cmap_fmt_err);
    m.mapcnt = static_cast<uint16_t>(visits);
}
