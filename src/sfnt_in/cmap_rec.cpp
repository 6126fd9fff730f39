/*
 * Ranks the encoding records in one pass and keeps the best, stopping once nothing can beat it.
 */
#include "sfnt_in/cmap_rec.h"

cmap_pick_res cmap_pick(rdr cmap, uint32_t &S, bool *bmp)
{
    uint16_t n;
    if (!rd_u16(cmap, 2, n))
        return cm_cut;
    // Lower is better; 3 is no choice yet.
    int best = 3;
    for (uint32_t i = 0; i < n && best > 0; i++) {
        uint16_t pid, eid;
        uint32_t off;
        const uint64_t r = 4 + 8 * uint64_t(i);
        // A list cut short still yields the best record read before the cut.
        if (!rd_u16(cmap, r, pid) || !rd_u16(cmap, r + 2, eid) || !rd_u32(cmap, r + 4, off))
            return best < 3 ? cm_found : cm_cut;
        const int rank = pid == 0 && eid == 3 ? 0 : pid == 0 && eid <= 1 ? 1
                       : pid == 3 && eid == 1 ? 2 : 3;
        // Strictly less, so among equal ranks the first stays: (0,1) is kept when (0,0) follows.
        if (rank < best) {
            best = rank;
            S = off;
            if (bmp)
                *bmp = rank == 0;
        }
    }
    return best < 3 ? cm_found : cm_none;
}
