#include "cmap/mac_map.h"
#include "sfnt_in/tbl.h"
#include <algorithm>
#include <bitset>
#include <memory>
#include "cmap/mac_uni.h"
#include "cmap/sub_walk.h"
#include "cmap/cmap_rec.h"

namespace {
// The chosen subtable's offset and script; false when the list has none.
bool pick_mac(rdr t, const cmap_recs &rs, uint32_t &sub_off, int &script)
{
    for (const cmap_rec &r : rs.r) {
        uint16_t fmt;
        if (r.pid != 1 || !rd_u16(t, r.off, fmt) || !mac_script_name(r.eid))
            continue;
        if (fmt == 0 || fmt == 2 || fmt == 4 || fmt == 6) {
            sub_off = r.off;
            script = r.eid;
            return true;
        }
    }
    return false;
}
}

mac_map_res make_mac_map(rdr cmap, const cmap_recs &rs, uint32_t ng, mac_map &m)
{
    m = mac_map{};
    uint32_t sub_off;
    if (!pick_mac(cmap, rs, sub_off, m.script))
        return mm_none;
    // The subtable alone, as its length field gives it.
    uint16_t sub_len;
    rdr sub;
    if (!rd_u16(cmap, uint64_t(sub_off) + 2, sub_len) || !rd_sub(cmap, sub_off, sub_len, sub))
        return mm_broken;
    auto glyph = std::make_unique<uint16_t[]>(65536);
    if (walk_sub(sub, 0, [&](uint32_t c, uint16_t g) { glyph[c & 0xFFFF] = g; }) != wk_ok)
        return mm_broken;

    std::vector<uint32_t> codes;
    for (uint32_t c = 0; c < 65536; c++)
        if (glyph[c])
            codes.push_back(c);
    std::vector<int32_t> uni;
    if (!mac_codes_uni(m.script, codes, uni))
        return mm_none;
    std::bitset<65536> taken;
    for (size_t i = 0; i < codes.size(); i++) {
        const int32_t u = uni[i];
        if (u < 0 || u >= 0xFFFF)
            continue;
        if (glyph[codes[i]] >= ng) {
            m.dropped++;
            continue;
        }
        if (taken[size_t(u)])
            continue;
        taken[size_t(u)] = true;
        m.pairs.push_back(uni_pair{static_cast<uint16_t>(u), glyph[codes[i]]});
    }
    std::sort(m.pairs.begin(), m.pairs.end(),
              [](const uni_pair &a, const uni_pair &b) { return a.uni < b.uni; });
    return mm_ok;
}
