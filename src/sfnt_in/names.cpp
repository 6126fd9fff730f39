/*
 * Reads and builds name tables, whose numbers are big-endian. A reader opens a view, then fetches
 * records by index and finds each string at the header's string offset plus the record's own. A
 * writer lets name_hdr size the header and records, then fills the records in place.
 */
#include "sfnt_in/names.h"
#include "platform/byteord.h"

namespace {
// The header's fields, where the records start, and a record's length.
constexpr int name_count = 2, name_str_off = 4, name_recs = 6, name_rec_len = 12;
// A record's fields, from its start.
constexpr int nr_pid = 0, nr_eid = 2, nr_lid = 4, nr_nid = 6, nr_len = 8, nr_off = 10;
}

bool open_names(rdr t, name_view &nt)
{
    // The count is taken as written; a record beyond the table shows only when it is read.
    nt = name_view{t};
    return rd_u16(t, name_count, nt.count) && rd_u16(t, name_str_off, nt.soff);
}

bool rd_name_rec(const name_view &nt, uint32_t i, name_rec &n)
{
    const rdr t = nt.t;
    const uint64_t r = name_recs + uint64_t(name_rec_len) * i;
    return rd_u16(t, r + nr_pid, n.pid) && rd_u16(t, r + nr_eid, n.eid) &&
           rd_u16(t, r + nr_lid, n.lid) && rd_u16(t, r + nr_nid, n.nid) &&
           rd_u16(t, r + nr_len, n.len) && rd_u16(t, r + nr_off, n.off);
}

bool name_str(const name_view &nt, const name_rec &n, rdr &s)
{
    return rd_sub(nt.t, uint64_t(nt.soff) + n.off, n.len, s);
}

std::string name_head(const name_view &nt, const name_rec &n, size_t max)
{
    const uint64_t pos = uint64_t(nt.soff) + n.off;
    std::string s;
    uint8_t b;
    // Unlike name_str, a string that runs past the table gives the bytes that are there.
    while (s.size() < n.len && s.size() < max && rd_u8(nt.t, pos + s.size(), b) && b != 0)
        s.push_back(static_cast<char>(b));
    return s;
}

std::vector<unsigned char> name_hdr(uint16_t count)
{
    std::vector<unsigned char> t(name_recs + size_t(name_rec_len) * count, 0);
    put_be16(&t[name_count], count);
    // For count 2 this is 6 + 2 * 12 = 30, and it fits the field up to 5460 records.
    put_be16(&t[name_str_off], static_cast<uint16_t>(t.size()));
    return t;
}

void put_name_rec(std::vector<unsigned char> &t, uint32_t i, const name_rec &n)
{
    // i must be below the count given to name_hdr, which fixed the room for records.
    unsigned char *r = &t[name_recs + size_t(name_rec_len) * i];
    put_be16(r + nr_pid, n.pid);
    put_be16(r + nr_eid, n.eid);
    put_be16(r + nr_lid, n.lid);
    put_be16(r + nr_nid, n.nid);
    put_be16(r + nr_len, n.len);
    put_be16(r + nr_off, n.off);
}
