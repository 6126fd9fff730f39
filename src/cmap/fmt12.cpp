/*
 * Looks for the first Unicode record whose subtable says format 12 and gives out a view of it once
 * its length is seen to hold all its groups. The first match decides: a broken one is not passed
 * over for a later record.
 */
#include "cmap/fmt12.h"
#include "cmap/cmap_rec.h"

f12_res find_fmt12(rdr t, rdr &sub)
{
    constexpr int len_at = 4, groups_at = 12, head_len = 16, group_len = 12;
    uint16_t n;
    if (!rd_cmap_count(t, n))
        return f12_none;
    for (uint32_t i = 0; i < n; i++) {
        cmap_rec r;
        uint16_t fmt;
        uint32_t len, groups;
        if (!rd_cmap_rec(t, i, r))
            return f12_none;
        const uint32_t off = r.off;
        const bool uni = (r.pid == 0 && (r.eid == 4 || r.eid == 6)) || (r.pid == 3 && r.eid == 10);
        if (!uni || !rd_u16(t, off, fmt) || fmt != 12)
            continue;
        // Two groups, for example, need a length of at least 16 + 12 * 2 = 40.
        if (!rd_u32(t, uint64_t(off) + len_at, len) ||
            !rd_u32(t, uint64_t(off) + groups_at, groups) ||
            len < head_len + group_len * uint64_t(groups) || !rd_sub(t, off, len, sub))
            return f12_broken;
        return f12_found;
    }
    return f12_none;
}
