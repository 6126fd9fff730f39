#include "sfnt_in/cmap_rec.h"

bool cmap_find03(rdr cmap, uint32_t &S)
{
    uint16_t n;
    if (!rd_u16(cmap, 2, n))
        return false;
    for (uint32_t i = 0; i < n; i++) {
        uint16_t pid, eid;
        uint64_t r = 4 + 8 * uint64_t(i);
        if (!rd_u16(cmap, r, pid) || !rd_u16(cmap, r + 2, eid) || !rd_u32(cmap, r + 4, S))
            return false;
        if (pid == 0 && eid == 3)
            return true;
    }
    return false;
}
