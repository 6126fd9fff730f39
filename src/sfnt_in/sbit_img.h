// The strikes of "bloc" and the glyph images of "bdat" (EBLC/EBDT layout)
// in all their formats, decoded into big metrics and pixels.
//
// Image formats: 1 small metrics, rows byte-aligned; 2 small metrics, bit-
// aligned; 5 metrics of the index subtable, bit-aligned; 6 big metrics,
// byte-aligned; 7 big metrics, bit-aligned; 8 small metrics and components;
// 9 big metrics and components. Pixels are bitDepth bits each, most
// significant first; a byte-aligned row starts on a new byte.
#pragma once
#include <cstdint>
#include <vector>
#include "sfnt_in/sbit_idx.h"
#include "sfnt_in/rdr.h"

// A composite whose component is itself a composite is followed this deep
// (the glyph asked for is level 1); a loop of composites ends here too.
inline constexpr int comp_depth = 4;
// Components placed for one glyph, at all levels together. A real composite
// has a handful; this stops one that nests thousands in thousands.
inline constexpr uint32_t comp_cap = 1024;

// Image bytes a walk over the strikes may decode (get_img's read): a
// well-formed font reads each image about once, so this many times bdat
// leaves room for shared glyphs; one large image shared by every glyph of
// every strike would otherwise write gigabytes per strike from a few
// kilobytes of font.
inline constexpr uint64_t img_read_factor = 16, img_read_slack = uint64_t(16) << 20;

// What a strike holds for the glyph images: filled by the walk from the
// strike's bitmapSizeTable and its index subtables (read with read_idx,
// one per indexSubTableArray entry, in array order, failed ones included).
struct strike_bits {
    rdr bdat;
    std::vector<idx_sub> subs;
    uint8_t ppem_x = 0, ppem_y = 0;
    uint8_t depth = 1;   // bitDepth: 1, 2, 4 or 8
    uint8_t flags = 1;   // bit 0: small metrics are horizontal; bit 1: vertical
    int8_t asc = 0;      // hori.ascender, from the baseline to the top of the em
    // For the components of composites: by glyph, the first subtable in
    // array order that read_idx accepted and whose range holds it. Made by
    // comp_map.
    std::vector<uint32_t> own;
};

// The fields of bitmapSizeTable i of bloc that the glyph images need.
struct bst_info {
    uint32_t array_off = 0, nsub = 0;   // indexSubTableArrayOffset, numberOfIndexSubTables
    int8_t hori_asc = 0, hori_desc = 0;   // hori.ascender, hori.descender
    uint8_t ppem_x = 0, ppem_y = 0, depth = 0, flags = 0;
};
bool rd_bst(rdr bloc, uint32_t i, bst_info &b);

// Whether strike b's indexSubTableArray lies inside bloc.
bool array_in_bloc(rdr bloc, const bst_info &b);

// Starts s as the strike of b over bdat, without subtables. A bitDepth
// other than 1, 2, 4 or 8 is read as 1 bit (see depth_ok).
void strike_head(const bst_info &b, rdr bdat, strike_bits &s);

// Reads a strike's table and index subtables into s, and makes its map for
// components; false when its table or index array lies outside bloc.
// Subtables that failed keep their error in err.
bool read_strike(rdr bloc, rdr bdat, uint32_t i, strike_bits &s);

// Reads entry k of strike b's indexSubTableArray (which lies in bloc) and
// its subtable into x, as read_strike does.
void read_ent(rdr bloc, const bst_info &b, uint32_t k, idx_sub &x);

// Makes s.own from s.subs: O(65,536 + subtables), whatever their overlaps.
void comp_map(strike_bits &s);

// Glyph ids given to subtables, earlier ones winning. nxt (65,537 entries,
// made by claim_reset) lets a range jump over the glyphs already given, so
// that ranges over the same glyphs cost nothing more: claim_range sets
// own[g] = k for each glyph of [first, last] not given yet.
void claim_reset(std::vector<uint32_t> &nxt);
void claim_range(std::vector<uint32_t> &nxt, std::vector<uint32_t> &own, uint32_t first,
                 uint32_t last, uint32_t k);

inline bool depth_ok(uint8_t d)
{
    return d == 1 || d == 2 || d == 4 || d == 8;
}

// Whether the pair of formats is read: every index format with the image
// formats that hold their own metrics, and image format 5 with the index
// formats that keep its metrics (2 and 5).
inline bool pair_ok(uint16_t ifmt, uint16_t imgfmt)
{
    if (ifmt < 1 || ifmt > 5)
        return false;
    switch (imgfmt) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
        return true;
    case 5:
        return ifmt == 2 || ifmt == 5;
    }
    return false;
}

// Things passed over in a glyph whose record is still made.
enum : uint16_t {
    bw_short = 1,       // image data shorter than its metrics call for: blank past its end
    bw_comp_none = 2,   // a component glyph without an image in the strike: left out
    bw_comp_bad = 4,    // a component whose image is damaged or not read: left out
    bw_deep = 8,        // composites nested deeper than comp_depth (a loop): left out
    bw_many = 16,       // more than comp_cap components: the rest left out
    bw_clip = 32,       // component pixels outside the composite's box: cut off
    bw_budget = 64,     // cap reached inside a composite: the remaining components left out
};
inline constexpr int bw_count = 7;
// The reason for warning bit 1 << i.
const char *warn_msg(int i);

// The grey level of full ink; 0 is blank.
inline constexpr int grey_ink = 7;

// A decoded glyph. Exactly one of bits and grey holds its pixels.
struct glyph_pix {
    big_mtx m;
    // 1-bit pixels, bit-aligned rows, 1 ink: a view of bdat itself (image
    // formats 2, 5, 7 at bitDepth 1; a whole image's runs on to the end of
    // bdat, bytes past the image no part of it) or of the scratch. Null for
    // grey.
    rdr bits;
    // Else m.w * m.h levels 0..grey_ink, row by row, in the scratch.
    const uint8_t *grey = nullptr;
    // Bytes of bdat the decode accounts for, for the walk's budget: headers,
    // metrics and component records, and every image at the size its metrics
    // call for whether bdat holds all of it or not, so that the work of a
    // decode grows with it.
    uint64_t read = 0;
    uint16_t warn = 0;   // bw_* bits
};

// Storage a decode writes into, owned by the caller and reused.
struct img_scratch {
    std::vector<uint8_t> bits, grey;
};

// The small metrics of image formats 1, 2 and 8 describe the vertical
// direction when the strike's flags have bit 1 alone, else the horizontal
// one. The other direction is made up as fonts with big metrics have it:
// an advance of the em (ppemY vertically, ppemX horizontally), and the
// vertical origin at the top of the em (asc, or ppemY when asc is not
// above 0) centred on the horizontal advance.
//
// Decodes glyph g of subtable sub of strike s. sbit_ok, or sbit_none (nothing
// to report), sbit_fmt (report the pair of sub, or s.depth), or a damage.
// out refers to s.bdat and sc until either changes. A composite places no
// component that would take out.read past cap (the walk's bytes left), so
// one glyph cannot spend far more than the walk allows.
sbit_err get_img(const strike_bits &s, const idx_sub &sub, uint16_t g, img_scratch &sc,
                 glyph_pix &out, uint64_t cap = UINT64_MAX);

