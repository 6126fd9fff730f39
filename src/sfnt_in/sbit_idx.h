// The index subtables of a strike in "bloc" (EBLC layout): where each glyph's
// image lies in "bdat", and the metrics that formats 2 and 5 keep for all
// glyphs of their range. A subtable is read and checked once; a lookup then
// costs O(1), or O(log n) for the sparse formats 4 and 5.
#pragma once
#include <cstdint>
#include "sfnt_in/rdr.h"
#include "sfnt_in/sbit_rec.h"

// Why a glyph yields no record, or what a reading found wrong.
enum sbit_err : uint8_t {
    sbit_ok,
    sbit_none,      // the strike stores no image for the glyph: nothing to report
    sbit_fmt,       // index or image format (or bitDepth) not read: "not supported bitmap format"
    sbit_range,     // the subtable's last glyph lies before its first
    sbit_bloc,      // the index subtable does not lie inside bloc
    sbit_offsets,   // the glyph's image ends before it begins
    sbit_bdat,      // the glyph's image does not lie inside bdat
    sbit_metrics,   // the image ends inside its metrics or its component list
};

// A short reason for a line of the walk ("... glyph 12: <reason>").
const char *sbit_msg(sbit_err e);

// bigGlyphMetrics; small ones fill the same struct, the other direction
// made up (see get_img).
struct big_mtx {
    uint8_t h = 0, w = 0;
    int8_t bx = 0, by = 0;
    uint8_t hadv = 0;
    int8_t vbx = 0, vby = 0;
    uint8_t vadv = 0;
};
inline constexpr int big_mtx_len = big_rec::len, small_mtx_len = small_rec::len;

// The 8 bytes at off in the order height, width, horiBearingX, horiBearingY,
// horiAdvance, vertBearingX, vertBearingY, vertAdvance.
bool rd_big(rdr r, uint64_t off, big_mtx &m);

// One index subtable, as read_idx found it.
struct idx_sub {
    uint16_t first = 0, last = 0;   // the glyph range, inclusive
    uint16_t ifmt = 0, imgfmt = 0;  // indexFormat, imageFormat
    bool head = false;              // the 8-byte header lay inside bloc
    uint32_t image_off = 0;         // imageDataOffset: the range's images in bdat
    sbit_err err = sbit_bloc;       // sbit_ok once read_idx accepted it
    // Formats 1 and 3: last - first + 2 offsets; 4: num + 1 (glyph, offset)
    // pairs; 5: num glyph ids. A view of bloc, checked to hold all of them.
    rdr arr;
    uint32_t num = 0;         // formats 4 and 5: numGlyphs
    uint32_t image_size = 0;  // formats 2 and 5: the size of every image
    big_mtx m;                // formats 2 and 5: the metrics of every glyph
};

// Reads the index subtable at sub_off in bloc for the glyphs first..last of
// its indexSubTableArray entry. The header's formats are filled in whenever
// its 8 bytes are inside bloc, so the caller can name an unknown pair.
// Returns (and stores in s.err) sbit_ok, sbit_range, sbit_bloc or sbit_fmt.
sbit_err read_idx(rdr bloc, uint64_t sub_off, uint16_t first, uint16_t last, idx_sub &s);

// The image data of glyph g of an accepted subtable, as a view of bdat:
// sbit_ok, sbit_none (outside the range, not among a sparse subtable's glyphs,
// or an image of length 0 in formats 1, 3 and 4), sbit_offsets or sbit_bdat.
//
// Formats 4 and 5 are searched by halving whatever order their ids are in:
// at most 33 probes, so a hostile font cannot make a lookup long. In a
// well-formed font the ids ascend; in a font where they do not, a glyph the
// search misses is one without an image, and a glyph it finds is the right
// one, since only an equal id is taken.
sbit_err idx_find(const idx_sub &s, rdr bdat, uint16_t g, rdr &img);
// The same, with where img starts in bdat.
// The position of g among the first n u16 ids at stride apart in a, or -1.
int64_t ids_search(rdr a, uint32_t n, int stride, uint16_t g);

// The image [image_off + o0, image_off + o1) of bdat; o1 == o0 is the
// formats' mark of a glyph without an image.
inline sbit_err span(rdr bdat, uint32_t image_off, uint32_t o0, uint32_t o1, rdr &img, uint64_t &at)
{
    if (o1 == o0)
        return sbit_none;
    if (o1 < o0)
        return sbit_offsets;
    at = uint64_t(image_off) + o0;
    return rd_sub(bdat, at, o1 - o0, img) ? sbit_ok : sbit_bdat;
}

// Inline: a step of every glyph's decode.
inline sbit_err idx_find(const idx_sub &s, rdr bdat, uint16_t g, rdr &img, uint64_t &at)
{
    img = rdr{};
    at = 0;
    if (s.err != sbit_ok)
        return s.err;
    if (g < s.first || g > s.last)
        return sbit_none;
    const uint32_t k = g - s.first;
    switch (s.ifmt) {
    case 1: {
        uint32_t o0 = 0, o1 = 0;
        rd_u32(s.arr, 4 * uint64_t(k), o0);
        rd_u32(s.arr, 4 * uint64_t(k) + 4, o1);
        return span(bdat, s.image_off, o0, o1, img, at);
    }
    case 3: {
        uint16_t o0 = 0, o1 = 0;
        rd_u16(s.arr, 2 * uint64_t(k), o0);
        rd_u16(s.arr, 2 * uint64_t(k) + 2, o1);
        return span(bdat, s.image_off, o0, o1, img, at);
    }
    case 2:
        at = s.image_off + uint64_t(k) * s.image_size;
        return rd_sub(bdat, at, s.image_size, img) ? sbit_ok : sbit_bdat;
    case 4: {
        const int64_t i = ids_search(s.arr, s.num, idx4::pair_len, g);
        if (i < 0)
            return sbit_none;
        uint16_t o0 = 0, o1 = 0;
        rd_u16(s.arr, uint64_t(i) * idx4::pair_len + idx4::pair_off, o0);
        rd_u16(s.arr, uint64_t(i + 1) * idx4::pair_len + idx4::pair_off, o1);
        return span(bdat, s.image_off, o0, o1, img, at);
    }
    case 5: {
        const int64_t i = ids_search(s.arr, s.num, 2, g);
        if (i < 0)
            return sbit_none;
        at = s.image_off + uint64_t(i) * s.image_size;
        return rd_sub(bdat, at, s.image_size, img) ? sbit_ok : sbit_bdat;
    }
    }
    return sbit_fmt;
}
