/*
 * Turns an index subtable of bloc into an idx_sub, checking the extent of its arrays once so that
 * idx_find can read s.arr without testing each result. read_idx has to run first, as idx_find
 * hands back the stored err of a subtable that was not accepted. Where an image lies in bdat is
 * judged only at lookup, glyph by glyph.
 */
#include "sfnt_in/sbit_idx.h"

int64_t ids_search(rdr a, uint32_t n, int stride, uint16_t g)
{
    uint64_t lo = 0, hi = n;   // g, if anywhere the search looks, is in [lo, hi)
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        uint16_t id = 0;
        if (!rd_u16(a, mid * stride, id))
            return -1;   // not for a checked array: it holds all n
        if (id == g)
            return int64_t(mid);
        // For ids 3, 7, 9 and g = 9, the probes are positions 1 and 2.
        if (id < g)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

const char *sbit_msg(sbit_err e)
{
    switch (e) {
    case sbit_ok:
        return "read";
    case sbit_none:
        return "no image";
    case sbit_fmt:
        return "format not supported";
    case sbit_range:
        return "index subtable's last glyph before its first";
    case sbit_bloc:
        return "index subtable outside bloc";
    case sbit_offsets:
        return "image offsets run backwards";
    case sbit_bdat:
        return "image outside bdat";
    case sbit_metrics:
        return "image ends inside its metrics or components";
    }
    return "damaged";
}

bool rd_big(rdr r, uint64_t off, big_mtx &m)
{
    using namespace big_rec;
    unsigned char b[len];
    // One check covers all the fields, and a failure leaves m as it was.
    if (!rd_copy(r, off, len, b))
        return false;
    m.h = b[h];
    m.w = b[w];
    m.bx = static_cast<int8_t>(b[hori_bx]);
    m.by = static_cast<int8_t>(b[hori_by]);
    m.hadv = b[hori_adv];
    m.vbx = static_cast<int8_t>(b[vert_bx]);
    m.vby = static_cast<int8_t>(b[vert_by]);
    m.vadv = b[vert_adv];
    return true;
}

sbit_err read_idx(rdr bloc, uint64_t sub_off, uint16_t first, uint16_t last, idx_sub &s)
{
    // Clears what an earlier reading left in s.
    s = idx_sub{};
    s.first = first;
    s.last = last;
    auto done = [&](sbit_err e) { return s.err = e; };
    if (last < first)
        return done(sbit_range);
    rdr h;
    if (!rd_sub(bloc, sub_off, ish::len, h))
        return done(sbit_bloc);
    // Set before the format is judged, so it holds for an unknown format too.
    s.head = true;
    rd_u16(h, ish::index_fmt, s.ifmt);
    rd_u16(h, ish::image_fmt, s.imgfmt);
    rd_u32(h, ish::image_off, s.image_off);
    // One offset per glyph and one behind the last, which ends its image.
    const uint64_t n_off = uint64_t(last - first) + 2;
    bool ok = false;
    switch (s.ifmt) {
    case 1:
        // Glyphs 10 to 12 need four offsets: 16 bytes here, 8 in format 3.
        ok = rd_sub(bloc, sub_off + idx1::offsets, 4 * n_off, s.arr);
        break;
    case 2:
        ok = rd_u32(bloc, sub_off + idx2::image_size, s.image_size) &&
             rd_big(bloc, sub_off + idx2::metrics, s.m);
        break;
    case 3:
        ok = rd_sub(bloc, sub_off + idx3::offsets, 2 * n_off, s.arr);
        break;
    case 4:
        // The pair behind the last gives the end of the last glyph's image; the sum is 64-bit so
        // that num + 1 cannot wrap.
        ok = rd_u32(bloc, sub_off + idx4::num, s.num) &&
             rd_sub(bloc, sub_off + idx4::pairs, idx4::pair_len * (uint64_t(s.num) + 1), s.arr);
        break;
    case 5:
        // Images of one size need no end offset, so there is no extra id.
        ok = rd_u32(bloc, sub_off + idx5::image_size, s.image_size) &&
             rd_big(bloc, sub_off + idx5::metrics, s.m) && rd_u32(bloc, sub_off + idx5::num, s.num) &&
             rd_sub(bloc, sub_off + idx5::ids, 2 * uint64_t(s.num), s.arr);
        break;
    default:
        return done(sbit_fmt);
    }
    return done(ok ? sbit_ok : sbit_bloc);
}

sbit_err idx_find(const idx_sub &s, rdr bdat, uint16_t g, rdr &img)
{
    uint64_t at;
    return idx_find(s, bdat, g, img, at);
}

