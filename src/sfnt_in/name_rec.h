// The name table's records.
#pragma once
#include <cstdint>
#include "sfnt_in/rdr.h"

inline constexpr int name_count = 2, name_str_off = 4, name_recs = 6, name_rec_len = 12;

struct name_rec {
    uint16_t pid, eid, lid, nid, len, off;
};

// Record i of the name table in t; false when it lies past the table.
inline bool rd_name_rec(rdr t, uint32_t i, name_rec &n)
{
    const uint64_t r = name_recs + uint64_t(name_rec_len) * i;
    return rd_u16(t, r, n.pid) && rd_u16(t, r + 2, n.eid) && rd_u16(t, r + 4, n.lid) &&
           rd_u16(t, r + 6, n.nid) && rd_u16(t, r + 8, n.len) && rd_u16(t, r + 10, n.off);
}
