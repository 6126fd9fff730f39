#include "cmap/fmt12.h"

f12_res find_fmt12(rdr t, const cmap_recs &rs, rdr &sub)
{
    constexpr int len_at = 4, groups_at = 12, head_len = 16, group_len = 12;
    for (const cmap_rec &r : rs.r) {
        uint16_t fmt;
        uint32_t len, groups;
        const uint32_t off = r.off;
        const bool uni = (r.pid == 0 && (r.eid == 4 || r.eid == 6)) || (r.pid == 3 && r.eid == 10);
        if (!uni || !rd_u16(t, off, fmt) || fmt != 12)
            continue;
        if (!rd_u32(t, uint64_t(off) + len_at, len) ||
            !rd_u32(t, uint64_t(off) + groups_at, groups) ||
            len < head_len + group_len * uint64_t(groups) || !rd_sub(t, off, len, sub))
            return f12_broken;
        return f12_found;
    }
    return f12_none;
}
