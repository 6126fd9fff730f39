#include "cmap/cmap_rec.h"
#include "platform/byteord.h"

namespace {
// The header's count, where the records start, and a record's length.
constexpr int cmap_num_tables = 2, cmap_recs_at = 4, cmap_rec_len = 8;
// A record's fields, from its start.
constexpr int cr_pid = 0, cr_eid = 2, cr_off = 4;
}

uint64_t cmap_recs_len(uint16_t n)
{
    return cmap_recs_at + cmap_rec_len * uint64_t(n);
}

bool rd_cmap_count(rdr cmap, uint16_t &n)
{
    return rd_u16(cmap, cmap_num_tables, n);
}

bool rd_cmap_rec(rdr cmap, uint32_t i, cmap_rec &r)
{
    const uint64_t at = cmap_recs_at + cmap_rec_len * uint64_t(i);
    return rd_u16(cmap, at + cr_pid, r.pid) && rd_u16(cmap, at + cr_eid, r.eid) &&
           rd_u32(cmap, at + cr_off, r.off);
}

void put_cmap_hdr(unsigned char *t, uint16_t n)
{
    put_be16(t, 0);
    put_be16(t + cmap_num_tables, n);
}

void put_cmap_rec(unsigned char *t, uint32_t i, const cmap_rec &r)
{
    unsigned char *at = t + cmap_recs_at + cmap_rec_len * size_t(i);
    put_be16(at + cr_pid, r.pid);
    put_be16(at + cr_eid, r.eid);
    put_be32(at + cr_off, r.off);
}

cmap_recs read_recs(rdr cmap)
{
    cmap_recs rs;
    uint16_t n;
    if (!rd_cmap_count(cmap, n)) {
        rs.cut = true;
        return rs;
    }
    for (uint32_t i = 0; i < n; i++) {
        cmap_rec r;
        if (!rd_cmap_rec(cmap, i, r)) {
            rs.cut = true;
            break;
        }
        rs.r.push_back(r);
    }
    return rs;
}

cmap_pick_res cmap_pick(const cmap_recs &rs, uint32_t &sub_off, bool *bmp)
{
    // Lower is better; 3 is no choice yet.
    int best = 3;
    for (size_t i = 0; i < rs.r.size() && best > 0; i++) {
        const cmap_rec &r = rs.r[i];
        const int rank = r.pid == 0 && r.eid == 3 ? 0 : r.pid == 0 && r.eid <= 1 ? 1
                       : r.pid == 3 && r.eid == 1 ? 2 : 3;
        if (rank < best) {
            best = rank;
            sub_off = r.off;
            if (bmp)
                *bmp = rank == 0;
        }
    }
    return best < 3 ? cm_found : rs.cut ? cm_cut : cm_none;
}
