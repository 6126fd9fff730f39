#include "cmap/fmt12.h"
#include "sfnt_in/cmap_rec.h"

f12_res find_fmt12(rdr t, rdr &sub)
{
    constexpr int len_at = 4, groups_at = 12, head_len = 16, group_len = 12;
    uint16_t n;
    if (!rd_u16(t, 2, n))
        return f12_none;
    for (uint32_t i = 0; i < n; i++) {
        uint16_t pid, eid, fmt;
        uint32_t off, len, groups;
        const uint64_t r = cmap_recs_len(0) + 8 * uint64_t(i);
        if (!rd_u16(t, r, pid) || !rd_u16(t, r + 2, eid) || !rd_u32(t, r + 4, off))
            return f12_none;
        const bool uni = (pid == 0 && (eid == 4 || eid == 6)) || (pid == 3 && eid == 10);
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
