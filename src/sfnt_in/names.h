// The name table: its header, its records and their strings, read (and,
// for the tables made of classic families, written) here alone. Which
// record a name is taken from stays with each reader: --list and --face
// keep their rules, the bmf headers theirs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "sfnt_in/rdr.h"

struct name_rec {
    uint16_t pid, eid, lid, nid, len, off;
};

// A name table in view, its header read.
struct name_view {
    rdr t;
    uint16_t count = 0;
    uint16_t soff = 0;   // where the strings start
};

// False when the header does not lie in t.
bool open_names(rdr t, name_view &nt);

// Record i; false when it lies past the table.
bool rd_name_rec(const name_view &nt, uint32_t i, name_rec &n);

// Calls visit(record) for each record in table order, up to the first that
// lies past the table.
template <class F> void each_name(const name_view &nt, F &&visit)
{
    name_rec n;
    for (uint32_t i = 0; i < nt.count && rd_name_rec(nt, i, n); i++)
        visit(n);
}

// The record's whole string; false when it runs past the table.
bool name_str(const name_view &nt, const name_rec &n, rdr &s);

// At most max bytes of the record's string, stopping before a zero byte and
// at the end of the table.
std::string name_head(const name_view &nt, const name_rec &n, size_t max);

// The record kinds the readers take.
inline bool mac_roman_en(const name_rec &n)
{
    return n.pid == 1 && n.eid == 0 && n.lid == 0;
}
inline bool mac_japanese(const name_rec &n)
{
    return n.pid == 1 && n.eid == 1 && n.lid == 11;
}
inline bool win_en(const name_rec &n)
{
    return n.pid == 3 && n.eid == 1 && n.lid == 0x409;
}

// A table's header and count zeroed records, its strings to start right
// after them.
std::vector<unsigned char> name_hdr(uint16_t count);

// Writes record i of a table name_hdr began.
void put_name_rec(std::vector<unsigned char> &t, uint32_t i, const name_rec &n);
