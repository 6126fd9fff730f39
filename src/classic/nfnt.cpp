/*
 * Parses a bitmap font resource, lists its usable characters and cuts their images out of the
 * shared strike, a single wide bitmap holding all glyphs side by side. nfnt_read must succeed
 * first: it checks the header and places bounded views on the tables, and the other functions rely
 * on the ranges it enforced. Those views borrow the resource's bytes, so the bytes must outlive
 * the nfnt. Damage to the whole font refuses it, while a bad entry costs one glyph or just an
 * optional detail.
 */
#include "classic/nfnt.h"
#include <algorithm>
#include <cstring>
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/glyph.h"

namespace
{
constexpr int rows_max = 255; // a glyph record's height and width are 8-bit

bool fits_i8(int v)
{
    return v >= -128 && v <= 127;
}
} // namespace

// hdr may hold the header alone, while len is the length of the whole resource. With 13 rows of 4
// words, a stub is exactly nf_strike + 104 bytes long; any other length is left for nfnt_read to
// judge.
bool nfnt_stub(rdr hdr, uint64_t len)
{
    uint16_t rows = 0, words = 0;
    if (hdr.n < nf_strike || len < nf_strike || !rd_u16(hdr, nf_frect_h, rows) ||
        !rd_u16(hdr, nf_row_words, words))
        return false;
    const int16_t r = static_cast<int16_t>(rows), w = static_cast<int16_t>(words);
    // Ending inside the strike is damage, not a stub.
    return r >= 0 && w >= 0 && len == nf_strike + 2 * uint64_t(r) * uint64_t(w);
}

uint16_t nfnt_height(rdr res)
{
    uint16_t a = 0, d = 0;
    if (!rd_u16(res, nf_ascent, a) || !rd_u16(res, nf_descent, d))
        return 0;
    // Added as signed values, so ascent 12 and descent 3 give 15, and a sum outside 1..255 gives
    // 0.
    const int s = int16_t(a) + int16_t(d);
    return static_cast<uint16_t>(s > 0 && s < 256 ? s : 0);
}

bool nfnt_read(rdr res, int id, nfnt &f, logbuf &log)
{
    // Clears the views of an earlier read, so a refused font does not leave old tables behind.
    f = nfnt{};
    f.id = id;
    uint16_t w[13];
    for (int i = 0; i < 13; i++)
        if (!rd_u16(res, 2 * i, w[i])) {
            bits_warn(log, "font %d: %zu bytes, too short for its header\n", id,
                    res.n);
            return false;
        }
    // Must come before the table checks, which would report a stub as damage because its location
    // table is missing.
    if (nfnt_stub(res, res.n)) {
        lprintf(log, "font %d: stub, no bitmap: passed over\n", id);
        return false;
    }
    auto s16 = [&](int off) { return static_cast<int16_t>(w[off / 2]); };
    nfnt_hdr &h = f.h;
    h.type = w[nf_type / 2];
    h.first = s16(nf_first);
    h.last = s16(nf_last);
    h.wid_max = s16(nf_wid_max);
    h.kern_max = s16(nf_kern_max);
    h.n_descent = s16(nf_n_descent);
    h.frect_w = s16(nf_frect_w);
    h.frect_h = s16(nf_frect_h);
    // n_descent doubles as the high word of the table's place, but only when positive: 1 with a
    // low word of 0x0200 gives 0x10200. A negative value is a plain descent and adds nothing.
    h.owt_loc = (h.n_descent > 0 ? uint32_t(h.n_descent) << 16 : 0) | w[nf_owt_loc / 2];
    h.ascent = s16(nf_ascent);
    h.descent = s16(nf_descent);
    h.leading = s16(nf_leading);
    h.row_words = s16(nf_row_words);

    const int depth = 1 << ((h.type & nf_depth_mask) >> 2);
    if (depth != 1) {
        lprintf(log, "font %d: %d bits per pixel, only 1 is read: passed over\n", id, depth);
        return false;
    }
    if (h.first < 0 || h.last > 255 || h.first > h.last) {
        bits_warn(log, "font %d: character range %d..%d\n", id, h.first, h.last);
        return false;
    }
    if (h.frect_h < 0 || h.row_words < 0) {
        bits_warn(log, "font %d: strike of %d rows of %d words\n", id, h.frect_h,
                h.row_words);
        return false;
    }
    // nfnt_pix later narrows both values to 8 bits, so they have to fit here.
    if (h.frect_h > rows_max || !fits_i8(h.ascent)) {
        lprintf(log,
                "font %d: %d rows with ascent %d, more than a glyph record holds: passed over\n",
                id, h.frect_h, h.ascent);
        return false;
    }

    f.row_bytes = 2u * uint32_t(h.row_words);
    // Characters 32..126 give 97 entries: 95 characters, the missing glyph and the end entry.
    f.count = h.last - h.first + 3;
    const uint64_t tbl_len = 2 * uint64_t(f.count);
    const uint64_t strike_len = uint64_t(h.frect_h) * f.row_bytes;
    if (!rd_sub(res, nf_strike, strike_len, f.strike)) {
        bits_warn(log,
                "font %d: strike of %d rows of %u bytes past the end of its "
                "%zu bytes\n",
                id, h.frect_h, f.row_bytes, res.n);
        return false;
    }
    if (!rd_sub(res, nf_strike + strike_len, tbl_len, f.loc)) {
        bits_warn(log, "font %d: location table past the end\n", id);
        return false;
    }
    // The place is counted in words from the owt_loc field itself, not from the start of the
    // resource: 100 means 200 bytes past that field.
    const uint64_t ow_at = nf_owt_loc + 2 * uint64_t(h.owt_loc);
    // The system fonts of 1984-85 end before the table's last word, the
    // end entry after the missing glyph's, which nothing reads.
    if (!rd_sub(res, ow_at, tbl_len, f.ow) && !rd_sub(res, ow_at, tbl_len - 2, f.ow)) {
        bits_warn(log, "font %d: offset/width table at %llu past the end\n", id,
                static_cast<unsigned long long>(ow_at));
        return false;
    }

    // Bit images written over the location table make it go back and run
    // past the strike; such a font has no glyph to trust.
    uint16_t prev = 0;
    // Ascending entries mean no glyph has a negative width, and that checking the last one against
    // the strike covers them all.
    for (int i = 0; i < f.count; i++) {
        uint16_t v = 0;
        rd_u16(f.loc, 2 * uint64_t(i), v);
        if (v < prev) {
            bits_warn(log,
                    "font %d: location table goes back from %u to %u at "
                    "entry %d\n",
                    id, prev, v, i);
            return false;
        }
        prev = v;
    }
    // An end equal to the width is allowed: rows of 4 words have 64 columns, and the last glyph
    // may end at 64.
    if (prev > 8 * f.row_bytes) {
        bits_warn(log,
                "font %d: location table ends at column %u, past the "
                "strike's %u\n",
                id, prev, 8 * f.row_bytes);
        return false;
    }

    // The optional tables follow the offset/width table in this order.
    uint64_t at = ow_at + tbl_len;
    bool lost = false; // a missing table leaves the next one's place unknown
    if (h.type & nf_has_wid) {
        if (rd_sub(res, at, tbl_len, f.wid)) {
            at += tbl_len;
        } else {
            bits_warn(log,
                    "font %d: glyph-width table past the end, advances from "
                    "the offset/width table\n",
                    id);
            lost = true;
        }
    }
    if (h.type & nf_has_hgt) {
        // When the width table was lost, nothing is read from here, since the bytes at this place
        // could belong to another table. The font is still accepted.
        if (lost || !rd_sub(res, at, tbl_len, f.hgt)) {
            bits_warn(log, "font %d: image-height table past the end, left out\n",
                    id);
            f.hgt = rdr{};
        }
    }
    return true;
}

std::vector<nfnt_glyph> nfnt_glyphs(const nfnt &f, logbuf &log)
{
    std::vector<nfnt_glyph> out;
    const int n = f.count - 2; // the missing glyph and the end entry are not characters
    out.reserve(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; i++) {
        const int code = f.h.first + i;
        uint16_t ow, l0, l1;
        if (!rd_u16(f.ow, 2 * i, ow) || !rd_u16(f.loc, 2 * i, l0) || !rd_u16(f.loc, 2 * i + 2, l1))
            break; // cannot happen: nfnt_read placed count words
        // 0xFFFF marks a character the font does not have.
        if (ow == 0xFFFF)
            continue;
        // The difference cannot be negative, as nfnt_read refused tables that go back.
        if (l1 - l0 > rows_max) {
            lprintf(log,
                    "font %d, character 0x%02X: %u columns wide, more than a glyph record holds: "
                    "passed over\n",
                    f.id, code, l1 - l0);
            continue;
        }
        // The high byte is an offset from kern_max and the low byte the advance in pixels. With
        // kern_max -2, entry 0x0308 gives a bearing of 1 and an advance of 8, kept as 0x0800 in
        // 8.8 fixed point.
        const int bx = f.h.kern_max + (ow >> 8);
        if (!fits_i8(bx)) {
            bits_warn(log,
                    "font %d, character 0x%02X: offset/width entry 0x%04X "
                    "with kernMax %d out of range: passed over\n",
                    f.id, code, ow, f.h.kern_max);
            continue;
        }
        nfnt_glyph g;
        g.code = static_cast<uint8_t>(code);
        g.x = l0;
        g.w = static_cast<uint8_t>(l1 - l0);
        g.bx = static_cast<int8_t>(bx);
        g.adv = static_cast<uint16_t>((ow & 0xFF) << 8);
        uint16_t v;
        // Without a width table the view is empty, the read fails and the advance above stands.
        // The limit applies after rounding: 0xFF7F rounds to 255 and passes, 0xFF80 rounds to 256
        // and drops the glyph.
        if (rd_u16(f.wid, 2 * i, v)) {
            if ((uint32_t(v) + 128) >> 8 > 255) {
                bits_warn(log,
                        "font %d, character 0x%02X: glyph width 0x%04X out "
                        "of range: passed over\n",
                        f.id, code, v);
                continue;
            }
            g.adv = v;
        }
        if (rd_u16(f.hgt, 2 * i, v)) {
            // 0x0209 means the image starts at row 2 and is 9 rows high. An entry that overruns
            // the strike loses only this hint; the glyph is kept.
            const int top = v >> 8, rows = v & 0xFF;
            if (top + rows <= f.h.frect_h) {
                g.ih_top = static_cast<int16_t>(top);
                g.ih_rows = static_cast<int16_t>(rows);
            } else {
                bits_warn(log,
                        "font %d, character 0x%02X: image-height entry "
                        "0x%04X past the %d rows: left out\n",
                        f.id, code, v, f.h.frect_h);
            }
        }
        out.push_back(g);
    }
    return out;
}

bool nfnt_ink(const nfnt &f, const nfnt_glyph &g)
{
    // Tests the glyph's columns in every row and stops at the first set bit. A glyph of width 0
    // has no ink.
    const uint32_t h = f.h.frect_h > 0 ? uint32_t(f.h.frect_h) : 0;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = g.x; x < uint32_t(g.x) + g.w; x++) {
            uint8_t b = 0;
            rd_u8(f.strike, uint64_t(y) * f.row_bytes + x / 8, b);
            // The leftmost pixel is the high bit: column 10 is bit 5 of byte 1.
            if (b >> (7 - x % 8) & 1)
                return true;
        }
    return false;
}

void nfnt_image(const nfnt &f, const nfnt_glyph &g, unsigned char *out)
{
    const uint32_t h = f.h.frect_h > 0 ? uint32_t(f.h.frect_h) : 0;
    // out needs img_bytes(g.w, h) bytes. It is cleared first because the loop below only ORs bits
    // in.
    std::memset(out, 0, img_bytes(g.w, h));
    // Eight bits of the strike from bit s on, read through the view: bits
    // past the strike (columns not from nfnt_glyphs) read blank.
    auto bits8 = [&](uint64_t s) {
        uint8_t a = 0, b = 0;
        rd_u8(f.strike, s >> 3, a);
        rd_u8(f.strike, (s >> 3) + 1, b);
        // Two neighbouring bytes form a 16-bit window. For s = 13 they are bytes 1 and 2, and a
        // shift by 3 leaves the eight bits from bit 13 on.
        return ((unsigned(a) << 8 | b) >> (8 - (s & 7))) & 0xFF;
    };
    uint32_t n = 0; // bit of the image
    // Image rows follow each other without padding: with width 5, row 1 starts at bit 5 of the
    // first byte.
    for (uint32_t y = 0; y < h; y++, n += g.w) {
        const uint64_t s0 = uint64_t(y) * f.row_bytes * 8 + g.x;
        for (uint32_t i = 0; i < g.w; i += 8) {
            const uint32_t k = std::min<uint32_t>(8, g.w - i), d = n + i;
            // Keeps the top k bits, so a narrow last step does not pick up the next glyph's
            // columns: k = 3 leaves mask 0xE0.
            const unsigned v = bits8(s0 + i) & (0xFF00u >> k);
            out[d >> 3] = static_cast<unsigned char>(out[d >> 3] | v >> (d & 7));
            // The piece straddles two bytes: at bit 6 with k = 5, two bits go into this byte and
            // three into the next. Without the test, a piece ending on the image's last byte would
            // touch the byte after it.
            if ((d & 7) + k > 8) {
                unsigned char &next = out[(d >> 3) + 1];
                next = static_cast<unsigned char>(next | v << (8 - (d & 7)));
            }
        }
    }
}

glyph_pix nfnt_pix(const nfnt &f, const nfnt_glyph &g, uint8_t vadv, unsigned char *img)
{
    const uint8_t h = static_cast<uint8_t>(f.h.frect_h > 0 ? f.h.frect_h : 0);
    // The result's bits point into img, so the caller must keep img alive and unchanged as long as
    // the glyph_pix is in use.
    nfnt_image(f, g, img);
    glyph_pix px;
    px.m.w = g.w;
    px.m.h = h;
    px.m.bx = g.bx;
    px.m.by = static_cast<int8_t>(f.h.ascent);
    px.m.hadv = adv_px(g.adv);
    px.m.vadv = vadv;
    px.bits = rdr{img, img_bytes(g.w, h)};
    return px;
}

int nfnt_rec(const nfnt &f, const nfnt_glyph &g, uint8_t vadv, unsigned char *dst)
{
    // The image lives only for this call, so the record in dst has to be complete when make_glyph
    // returns.
    unsigned char img[nfnt_img_max];
    return make_glyph(nfnt_pix(f, g, vadv, img), dst, nullptr, 0);
}
