#include "bmf_out/cmap4.h"
#include <algorithm>
#include "base/quit.h"
#include "sfnt_in/cmap_rec.h"

namespace {
// Format 4 fields, from the subtable's start.
constexpr int f4_len = 2, f4_segx2 = 6, f4_end = 14;
}

void make_gmap(const sfnt_font &f, tbl_store &s, char_map &m)
{
    const uint32_t cmap = tag4("cmap");
    m.gmap.assign(65536, 0);
    m.mapcnt = 0;
    rdr t = load_whole(f, s, cmap, "not found table[cmap]");
    uint32_t S = 0;
    const cmap_pick_res pk = cmap_pick(t, S);
    if (pk == cm_cut)
        broken_tbl(cmap);
    if (pk == cm_none)
        quit("not support cmap format");
    uint16_t L, x2;
    if (!rd_u16(t, uint64_t(S) + f4_len, L))
        broken_tbl(cmap);
    if (L == 0)
        quit("not support cmap format");
    // The four segment arrays, decided once: each read below lies inside.
    if (!rd_has(t, S, L) || !rd_u16(t, uint64_t(S) + f4_segx2, x2) ||
        !rd_has(t, S, f4_end + 2 + 4 * uint64_t(x2)))
        broken_tbl(cmap);

    const uint64_t ends = uint64_t(S) + f4_end, starts = ends + x2 + 2,
                   deltas = starts + x2, ranges = deltas + x2;
    uint32_t visits = 0;
    for (uint32_t i = 0; i < x2 / 2u; i++) {
        uint16_t end = 0, start = 0, delta = 0, ro = 0;
        rd_u16(t, ends + 2 * i, end);
        rd_u16(t, starts + 2 * i, start);
        rd_u16(t, deltas + 2 * i, delta);
        const uint64_t P = ranges + 2 * i;
        rd_u16(t, P, ro);
        if (start == 0xFFFF)
            break;
        for (uint32_t c = start; c <= end; c++) {
            uint16_t g;
            if (ro == 0) {
                g = static_cast<uint16_t>(c + delta);
            } else {
                uint16_t v = 0;   // a glyphIdArray position past the table: glyph 0
                rd_u16(t, P + 2 * (ro / 2) + 2 * uint64_t(c - start), v);
                g = v ? static_cast<uint16_t>(v + delta) : 0;
            }
            m.gmap[c] = g;
            if (visits < 0xFFFF)
                visits++;   // saturates: the hash table is as large as it gets
        }
        if (end == 0xFFFF)
            break;   // no final segment: every code has been reached
    }
    m.mapcnt = static_cast<uint16_t>(visits);
}
