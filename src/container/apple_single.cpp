/*
 * Recognises an AppleSingle or AppleDouble file and lists its entries by offset. The fixed header
 * is read first, as its count gives the size of the table after it. The entries gather in a local
 * that is moved out at the end, so a false return leaves as empty.
 */
#include "container/apple_single.h"
#include <algorithm>
#include "sfnt_in/rdr.h"

namespace {
constexpr uint32_t k_single = 0x00051600, k_double = 0x00051607;
constexpr uint64_t k_hdr = 26;    // magic, version, 16 filler bytes, entry count
constexpr uint64_t k_ent = 12;    // ID, offset, length
}

bool read_apple_single(const inp_file &f, apple_single &as)
{
    as = apple_single{};
    unsigned char h[k_hdr];
    if (!inp_read(f, 0, sizeof h, h))
        return false;
    const rdr hr{h, sizeof h};
    uint32_t magic = 0, ver = 0;
    uint16_t n = 0;
    rd_u32(hr, 0, magic);
    rd_u32(hr, 4, ver);
    rd_u16(hr, 24, n);
    if ((magic != k_single && magic != k_double) || (ver != 0x00010000 && ver != 0x00020000))
        return false;
    // n has 16 bits, so the table stays below 1 MiB whatever the header claims.
    std::vector<unsigned char> tab(k_ent * n);
    if (!inp_read(f, k_hdr, tab.size(), tab.data()))
        return false;
    const rdr tr{tab.data(), tab.size()};
    apple_single a;
    a.dbl = magic == k_double;
    for (uint64_t i = 0; i < n; i++) {
        uint32_t id = 0, off = 0, len = 0;
        rd_u32(tr, k_ent * i, id);
        rd_u32(tr, k_ent * i + 4, off);
        rd_u32(tr, k_ent * i + 8, len);
        const region at{off, len};
        if (!reg_in(f, at))
            return false;
        a.ents.push_back({id, at});
    }
    // Stable, so entries at the same offset keep their order in the table.
    std::stable_sort(a.ents.begin(), a.ents.end(),
                     [](const as_ent &x, const as_ent &y) { return x.at.off < y.at.off; });
    as = std::move(a);
    return true;
}
