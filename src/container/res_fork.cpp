#include "container/res_fork.h"
#include <algorithm>
#include "sfnt_in/rdr.h"

namespace {
constexpr uint64_t k_hdr_len = 16;   // dataOffset, mapOffset, dataLength, mapLength
constexpr uint64_t k_map_type_list = 24, k_map_name_list = 26, k_map_min = 28;
constexpr uint64_t k_type_len = 8, k_ref_len = 12;
// The farthest a map can reach with its 16-bit offsets and counts: a
// reference list 0xFFFF past a type list 0xFFFF into the map, of 65536
// references. Names and type entries reach less far. A longer map is
// read only that far, so that memory stays bounded.
constexpr uint64_t k_map_reach = 0xFFFF + 0xFFFF + 0x10000 * k_ref_len;

struct ref_list {
    uint64_t start, end;   // in the map
    uint32_t type;
    uint32_t count;
};

bool fits(uint64_t off, uint64_t len, uint64_t within)
{
    return off <= within && len <= within - off;
}

bool read_refs(const inp_file &f, rdr map, const res_fork &rf, uint16_t names,
               const ref_list &l, std::vector<res_ent> &ents)
{
    for (uint32_t k = 0; k < l.count; k++) {
        const uint64_t at = l.start + k_ref_len * k;
        uint16_t id = 0, name_off = 0, off_hi = 0;
        uint8_t attr = 0, off_lo = 0;
        rd_u16(map, at, id);
        rd_u16(map, at + 2, name_off);
        rd_u8(map, at + 4, attr);
        rd_u16(map, at + 5, off_hi);
        rd_u8(map, at + 7, off_lo);
        const uint64_t doff = uint64_t(off_hi) << 8 | off_lo;
        unsigned char lw[4];
        if (!fits(doff, 4, rf.data.len) || !reg_read(f, rf.data, doff, 4, lw))
            return false;
        uint32_t len = 0;
        rd_u32(rdr{lw, 4}, 0, len);
        if (!fits(doff + 4, len, rf.data.len))
            return false;
        res_ent e{l.type, int16_t(id), attr, false, {}, rf.data.off + doff + 4, len};
        if (name_off != 0xFFFF) {
            const uint64_t np = uint64_t(names) + name_off;
            uint8_t nlen = 0;
            rdr name;
            if (!rd_u8(map, np, nlen) || !rd_sub(map, np + 1, nlen, name))
                return false;
            e.named = true;
            uint8_t c = 0;
            for (size_t i = 0; rd_u8(name, i, c); i++)
                e.name.push_back(char(c));
        }
        ents.push_back(std::move(e));
    }
    return true;
}

bool read_map(const inp_file &f, res_fork &rf)
{
    std::vector<unsigned char> buf(std::min(rf.map.len, k_map_reach));
    if (!reg_read(f, rf.map, 0, buf.size(), buf.data()))
        return false;
    const rdr map{buf.data(), buf.size()};
    uint16_t tl = 0, names = 0, last_type = 0;
    rd_u16(map, k_map_type_list, tl);
    rd_u16(map, k_map_name_list, names);
    if (!rd_u16(map, tl, last_type))
        return false;
    // A count of -1 is how an empty map writes its zero types.
    const uint32_t ntypes = last_type == 0xFFFF ? 0 : uint32_t(last_type) + 1;
    const uint64_t types_end = uint64_t(tl) + 2 + k_type_len * ntypes;
    if (!rd_has(map, tl, types_end - tl))
        return false;
    std::vector<ref_list> lists;
    for (uint32_t t = 0; t < ntypes; t++) {
        const uint64_t at = uint64_t(tl) + 2 + k_type_len * t;
        uint32_t type = 0;
        uint16_t last = 0, ro = 0;
        rd_u32(map, at, type);
        rd_u16(map, at + 4, last);
        rd_u16(map, at + 6, ro);
        const uint64_t start = uint64_t(tl) + ro, n = uint64_t(last) + 1;
        // A list that starts inside the type list reads type entries as
        // references: a loop back into the map's own index.
        if (start < types_end || !rd_has(map, start, k_ref_len * n))
            return false;
        lists.push_back({start, start + k_ref_len * n, type, uint32_t(n)});
    }
    // Each reference is listed once: lists that overlap would list some twice.
    std::vector<ref_list> by_start = lists;
    std::sort(by_start.begin(), by_start.end(),
              [](const ref_list &a, const ref_list &b) { return a.start < b.start; });
    for (size_t i = 1; i < by_start.size(); i++)
        if (by_start[i].start < by_start[i - 1].end)
            return false;
    for (const ref_list &l : lists)
        if (!read_refs(f, map, rf, names, l, rf.ents))
            return false;
    return true;
}
}

bool read_res_fork(const inp_file &f, region r, res_fork &out)
{
    out = res_fork{};
    unsigned char h[k_hdr_len];
    if (!reg_read(f, r, 0, sizeof h, h))
        return false;
    const rdr hr{h, sizeof h};
    uint32_t doff = 0, moff = 0, dlen = 0, mlen = 0;
    rd_u32(hr, 0, doff);
    rd_u32(hr, 4, moff);
    rd_u32(hr, 8, dlen);
    rd_u32(hr, 12, mlen);
    if (doff < k_hdr_len || moff < k_hdr_len || mlen < k_map_min || !fits(doff, dlen, r.len) ||
        !fits(moff, mlen, r.len))
        return false;
    if (uint64_t(doff) + dlen > moff && uint64_t(moff) + mlen > doff)
        return false;
    res_fork rf;
    rf.at = r;
    rf.data = {r.off + doff, dlen};
    rf.map = {r.off + moff, mlen};
    if (!read_map(f, rf))
        return false;
    out = std::move(rf);
    return true;
}
