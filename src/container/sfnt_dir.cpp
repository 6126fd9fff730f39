#include "container/sfnt_dir.h"
#include <algorithm>
#include "sfnt_in/rdr.h"
#include "sfnt_in/tbl.h"

namespace {
constexpr uint64_t k_dir_hdr = 12, k_dir_rec = 16;
constexpr uint64_t k_ttc_hdr = 12;   // tag, version, numFonts; then a u32 offset per face
// Face indexes elsewhere are 16-bit; a larger count is damage, not a font.
constexpr uint32_t k_ttc_max = 0x10000;
constexpr uint32_t k_ttc_chunk = 1024;   // offsets read at a time
}

bool sfnt_known(uint32_t version)
{
    return version == tag4("true") || version == 0x00010000 || version == tag4("OTTO") ||
           version == tag4("typ1");
}

bool sfnt_dir_fits(const inp_file &f, region r, uint32_t &version)
{
    unsigned char h[k_dir_hdr];
    if (!reg_read(f, r, 0, sizeof h, h))
        return false;
    rdr hr{h, sizeof h};
    uint16_t num = 0;
    if (!rd_u32(hr, 0, version) || !rd_u16(hr, 4, num) || num == 0)
        return false;
    return k_dir_hdr + k_dir_rec * num <= r.len;
}

bool read_ttc(const inp_file &f, region r, std::vector<ttc_face> &faces)
{
    faces.clear();
    unsigned char h[k_ttc_hdr];
    if (!reg_read(f, r, 0, sizeof h, h))
        return false;
    rdr hr{h, sizeof h};
    uint32_t tag = 0, ver = 0, num = 0;
    rd_u32(hr, 0, tag);
    rd_u32(hr, 4, ver);
    rd_u32(hr, 8, num);
    if (tag != tag4("ttcf") || (ver != 0x00010000 && ver != 0x00020000))
        return false;
    // Every offset must lie in the region, which bounds the count before
    // anything is reserved for it.
    if (num == 0 || num > k_ttc_max || num > (r.len - k_ttc_hdr) / 4)
        return false;
    unsigned char buf[4 * k_ttc_chunk];
    for (uint32_t i = 0; i < num; i += k_ttc_chunk) {
        const uint32_t n = std::min(k_ttc_chunk, num - i);
        if (!reg_read(f, r, k_ttc_hdr + 4 * uint64_t(i), 4 * size_t(n), buf))
            return false;
        rdr br{buf, 4 * size_t(n)};
        for (uint32_t k = 0; k < n; k++) {
            uint32_t off = 0, v = 0;
            rd_u32(br, 4 * k, off);
            // A directory over the collection's own header would read it as a face.
            if (off < k_ttc_hdr + 4 * uint64_t(num) || off > r.len ||
                !sfnt_dir_fits(f, reg_from(r, off), v)) {
                faces.clear();
                return false;
            }
            faces.push_back({r.off + off, v});
        }
    }
    return true;
}
