// A classic Mac bitmap font (NFNT or FONT resource, one layout): its header,
// the strike of all glyph images side by side, the tables that cut the
// strike into glyphs, and the glyph records made from them.
#pragma once
#include "base/log.h"
#include "sfnt_in/rdr.h"
#include "sfnt_in/sbit_img.h"
#include <cstdint>
#include <vector>

// Header fields (16-bit words), from the resource's start.
inline constexpr int nf_type = 0, nf_first = 2, nf_last = 4, nf_wid_max = 6, nf_kern_max = 8,
                     nf_n_descent = 10, nf_frect_w = 12, nf_frect_h = 14, nf_owt_loc = 16,
                     nf_ascent = 18, nf_descent = 20, nf_leading = 22, nf_row_words = 24;
inline constexpr int nf_strike = 26; // the strike bitmap follows the header

// fontType bits.
inline constexpr uint16_t nf_has_hgt = 0x0001;    // an image-height table follows
inline constexpr uint16_t nf_has_wid = 0x0002;    // a glyph-width table follows
inline constexpr uint16_t nf_depth_mask = 0x000C; // log2 of the bits per pixel, shifted 2

struct nfnt_hdr {
    uint16_t type = 0;
    int16_t first = 0, last = 0, wid_max = 0, kern_max = 0, n_descent = 0;
    int16_t frect_w = 0, frect_h = 0;
    uint32_t owt_loc = 0; // in words from the owTLoc field, nDescent as high word when positive
    int16_t ascent = 0, descent = 0, leading = 0, row_words = 0;
};

// A font whose tables were found inside its resource. Each table view holds
// exactly `count` words, but ow may lack its last (the end entry, never
// read); wid and hgt are empty when absent. The location table never goes
// back and ends inside the strike.
struct nfnt {
    int id = 0; // resource id, for messages
    nfnt_hdr h;
    uint32_t row_bytes = 0; // of the strike
    int count = 0;          // lastChar - firstChar + 3 entries
    rdr strike, loc, ow, wid, hgt;
};

// Whether a font of len bytes whose header hdr holds is a stub: it ends
// where its location table would begin, a header (and strike) and no
// glyph, as the NFNT FontForge puts beside the bitmap sfnt of every .dfont
// it writes. False for a header that does not read, a strike of negative
// size or one cut short (those are damaged).
bool nfnt_stub(rdr hdr, uint64_t len);

// The pixel height the header gives, ascent + descent; 0 when that is not
// 1..255 or the header does not read.
uint16_t nfnt_height(rdr res);

// Reads the header and places the tables. False (with a warning line) when
// the font cannot be used: too short, a character range outside 0..255, a
// strike or table past the end (the offset/width table may end one word
// short), a location table that goes back or past the strike, more than 1
// bit per pixel, or rows and ascent a glyph record cannot hold; a stub is
// told and passed over. A missing
// optional table is warned about and left empty.
bool nfnt_read(rdr res, int id, nfnt &f, logbuf &log);

// A character the font has. Its image is columns [x, x + w) of every strike
// row; its origin is bx pixels left of the image and ascent rows below the
// image's top.
struct nfnt_glyph {
    uint8_t code = 0; // the font's own character code
    uint16_t x = 0;
    uint8_t w = 0;
    int8_t bx = 0;        // kernMax + the offset of its offset/width entry
    uint16_t adv = 0;     // advance in 1/256 pixel (8.8 fixed)
    int16_t ih_top = -1;  // image-height table: first row with ink, and rows;
    int16_t ih_rows = -1; //   -1 without the table
};

// The characters firstChar..lastChar whose offset/width entry is not 0xFFFF,
// in code order; the missing-glyph image is not among them. A character whose
// entries do not fit a glyph record is warned about and passed over.
std::vector<nfnt_glyph> nfnt_glyphs(const nfnt &f, logbuf &log);

// Whether any pixel of g's image is set.
bool nfnt_ink(const nfnt &f, const nfnt_glyph &g);

// The advance rounded to whole pixels, halves up.
constexpr uint8_t adv_px(uint16_t adv)
{
    const uint32_t px = (uint32_t(adv) + 128) >> 8;
    return static_cast<uint8_t>(px > 255 ? 255 : px);
}

// Writes g's image, w x frect_h pixels at one bit each with rows not padded
// (img_bytes(g.w, frect_h) bytes), to out.
void nfnt_image(const nfnt &f, const nfnt_glyph &g, unsigned char *out);

// Bytes of the largest image nfnt_image writes.
inline constexpr size_t nfnt_img_max = (255 * 255 + 7) / 8;

// g as a decoded glyph, as an sfnt strike's come from its walk: its image
// written to img (nfnt_img_max bytes), its metrics with vadv the vertical
// advance (the family's point size, as an sfnt strike's ppem).
glyph_pix nfnt_pix(const nfnt &f, const nfnt_glyph &g, uint8_t vadv, unsigned char *img);

// Builds g's bmf glyph record at dst, cut to its ink like every record, and
// returns its length.
int nfnt_rec(const nfnt &f, const nfnt_glyph &g, uint8_t vadv, unsigned char *dst);
