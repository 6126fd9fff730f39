/*
 * Serialises one-bit strikes into an EBDT and EBLC pair. build_sbits reserves the EBLC header and
 * one size record per strike, then appends each strike's subtable array and index subtables while
 * its images go to EBDT in step. The size record is filled last, when the lengths are known. Both
 * vectors move as they grow, so places are kept as offsets and pointers are taken only for use
 * before the next append.
 */
#include "ttf_out/sbit.h"
#include "platform/byteord.h"
#include <algorithm>
#include "sfnt_in/sbit_rec.h"

namespace
{
constexpr uint32_t sbit_version = 0x00020000;

void put_u16(std::vector<unsigned char> &v, uint16_t x)
{
    const size_t n = v.size();
    v.resize(n + 2);
    put_be16(&v[n], x);
}

void put_u32(std::vector<unsigned char> &v, uint32_t x)
{
    const size_t n = v.size();
    v.resize(n + 4);
    put_be32(&v[n], x);
}

int8_t clamp8(int v)
{
    return static_cast<int8_t>(std::clamp(v, -128, 127));
}

// The horizontal line metrics of a strike from its glyphs' images.
void line_metrics(const sbit_size &s, unsigned char *p)
{
    // Kept in int, since the differences below can leave a signed byte: an advance of 5 with bx -1
    // and w 8 gives -2, but by - h can fall below -128.
    int wmax = 0, min_osb = 127, min_asb = 127, max_bbl = -128, min_abl = 127;
    for (const sbit_img &g : s.imgs) {
        wmax = std::max<int>(wmax, g.adv);
        // A blank glyph counts towards the widest advance but has no bearings to measure.
        if (g.w == 0)
            continue;
        min_osb = std::min<int>(min_osb, g.bx);
        min_asb = std::min(min_asb, g.adv - g.bx - g.w);
        max_bbl = std::max<int>(max_bbl, g.by);
        min_abl = std::min(min_abl, g.by - g.h);
    }
    // Untouched, the start values are -128 and 127. One glyph with by 7 and h 9 makes them 7 and
    // -2, so the test no longer holds.
    if (max_bbl < min_abl) // no ink at all
        min_osb = min_asb = max_bbl = min_abl = 0;
    using namespace line_mtx;
    p[ascender] = static_cast<unsigned char>(s.asc);
    p[descender] = static_cast<unsigned char>(s.desc);
    p[width_max] = static_cast<unsigned char>(std::min(wmax, 255));
    p[caret_num] = 1; // caret slope: upright
    p[caret_den] = 0;
    p[caret_off] = 0;
    // Clamped, because a plain cast would turn -140 into 116.
    p[min_origin_sb] = static_cast<unsigned char>(clamp8(min_osb));
    p[min_advance_sb] = static_cast<unsigned char>(clamp8(min_asb));
    p[max_before_bl] = static_cast<unsigned char>(clamp8(max_bbl));
    p[min_after_bl] = static_cast<unsigned char>(clamp8(min_abl));
    p[pad] = p[pad + 1] = 0;
}
} // namespace

void build_sbits(const std::vector<sbit_size> &sizes, std::vector<unsigned char> &ebdt,
                 std::vector<unsigned char> &eblc)
{
    ebdt.clear();
    put_u32(ebdt, sbit_version);
    eblc.assign(bloc_head::len + bst::len * sizes.size(), 0);
    put_be32(&eblc[bloc_head::version], sbit_version);
    put_be32(&eblc[bloc_head::num_sizes], static_cast<uint32_t>(sizes.size()));
    for (size_t i = 0; i < sizes.size(); i++) {
        const sbit_size &s = sizes[i];
        // Runs of consecutive glyph ids, one index subtable each.
        std::vector<std::pair<size_t, size_t>> runs; // [first, end) into imgs
        // Ids 3, 4, 5, 9 give the runs [0, 3) and [3, 4). This relies on imgs being in ascending
        // order.
        for (size_t a = 0; a < s.imgs.size();) {
            size_t b = a + 1;
            while (b < s.imgs.size() && s.imgs[b].gid == s.imgs[b - 1].gid + 1)
                b++;
            runs.emplace_back(a, b);
            a = b;
        }
        // The array has to be contiguous, so room for all its entries is made before the first
        // subtable is appended. Subtable offsets count from arr_at.
        const size_t arr_at = eblc.size();
        eblc.resize(arr_at + ista::len * runs.size());
        for (size_t r = 0; r < runs.size(); r++) {
            const auto [a, b] = runs[r];
            unsigned char *e = &eblc[arr_at + ista::len * r];
            put_be16(e + ista::first, s.imgs[a].gid);
            put_be16(e + ista::last, s.imgs[b - 1].gid);
            put_be32(e + ista::add_off, static_cast<uint32_t>(eblc.size() - arr_at));
            // The header, appended in field order, then the offsets.
            static_assert(ish::index_fmt == 0 && ish::image_fmt == 2 && ish::image_off == 4 &&
                          ish::len == idx1::offsets);
            put_u16(eblc, 1); // index format 1: 32-bit offsets
            put_u16(eblc, 1); // image format 1
            // Image offsets in this subtable count from here, so the first is 0.
            const uint32_t data_at = static_cast<uint32_t>(ebdt.size());
            put_u32(eblc, data_at);
            for (size_t g = a; g < b; g++) {
                const sbit_img &m = s.imgs[g];
                // With 5 bytes of metrics, a 10 x 12 image takes 5 + 12 * 2 = 29 bytes, so the
                // next glyph's offset is 29 higher.
                put_u32(eblc, static_cast<uint32_t>(ebdt.size()) - data_at);
                unsigned char met[small_rec::len];
                met[small_rec::h] = m.h;
                met[small_rec::w] = m.w;
                met[small_rec::bx] = static_cast<unsigned char>(m.bx);
                met[small_rec::by] = static_cast<unsigned char>(m.by);
                met[small_rec::adv] = m.adv;
                ebdt.insert(ebdt.end(), met, met + small_rec::len);
                const size_t n = size_t(m.h) * sbit_row_bytes(m.w);
                ebdt.insert(ebdt.end(), s.bits.begin() + m.at, s.bits.begin() + m.at + n);
            }
            // One offset more than there are glyphs: a reader gets the last image's length from
            // the difference.
            put_u32(eblc, static_cast<uint32_t>(ebdt.size()) - data_at);
        }
        // Taken only now, as the appends above may have moved eblc's storage.
        unsigned char *z = &eblc[bloc_head::len + bst::len * i];
        put_be32(z + bst::array_off, static_cast<uint32_t>(arr_at));
        // Covers the array and the subtables behind it.
        put_be32(z + bst::array_size, static_cast<uint32_t>(eblc.size() - arr_at));
        put_be32(z + bst::num_sub, static_cast<uint32_t>(runs.size()));
        line_metrics(s, z + bst::hori);
        line_metrics(s, z + bst::vert);
        put_be16(z + bst::start_glyph, s.imgs.empty() ? 0 : s.imgs.front().gid);
        put_be16(z + bst::end_glyph, s.imgs.empty() ? 0 : s.imgs.back().gid);
        z[bst::ppem_x] = z[bst::ppem_y] = s.ppem;
        z[bst::depth] = 1;
        z[bst::flags] = bst::flag_hori;
    }
}
