// Packs classic Mac bitmap fonts (NFNT/FONT) and families (FOND) in code.
#pragma once
#include "classic/fond.h"
#include "classic/nfnt.h"
#include "support/font_kit.h"
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A character of a packed font, drawn as rows of '#' (ink) and '.'.
struct nf_char {
    int code = 0;
    std::vector<std::string> rows; // ascent + descent rows of one width
    int off = 0, adv = 0;          // the offset/width entry's bytes
    int frac = -1;                 // glyph-width entry (8.8); -1: adv whole
};

struct nf_font {
    uint16_t type = 0x9000;
    int first = 0, last = 0;
    int kern_max = 0, ascent = 0, descent = 0, leading = 0;
    std::vector<nf_char> chars; // in code order, inside first..last
    nf_char missing;            // the missing-glyph image
    int pad_words = 0;          // extra words at the end of each strike row
};

inline int nf_width(const nf_char &c)
{
    return c.rows.empty() ? 0 : int(c.rows[0].size());
}

// The resource bytes: header, strike, location and offset/width tables and
// the tables its type asks for.
inline bytes make_nfnt(const nf_font &f)
{
    const int count = f.last - f.first + 3, height = f.ascent + f.descent;
    // The images in strike order: characters, then the missing glyph.
    std::vector<const nf_char *> at(size_t(count), nullptr);
    for (const nf_char &c : f.chars)
        at[size_t(c.code - f.first)] = &c;
    at[size_t(count - 2)] = &f.missing;
    std::vector<int> loc(size_t(count), 0);
    int bits = 0, wid_max = 0, rect_w = 0;
    for (int i = 0; i < count; i++) {
        loc[size_t(i)] = bits;
        if (at[size_t(i)]) {
            bits += nf_width(*at[size_t(i)]);
            wid_max = std::max(wid_max, at[size_t(i)]->adv);
            rect_w = std::max(rect_w, nf_width(*at[size_t(i)]));
        }
    }
    const int row_words = (bits + 15) / 16 + f.pad_words;
    std::vector<uint8_t> strike(size_t(height) * size_t(row_words) * 2, 0);
    for (int i = 0; i < count; i++) {
        const nf_char *c = at[size_t(i)];
        if (!c)
            continue;
        for (int y = 0; y < height && y < int(c->rows.size()); y++)
            for (int x = 0; x < nf_width(*c); x++)
                if (c->rows[size_t(y)][size_t(x)] == '#') {
                    const int col = loc[size_t(i)] + x;
                    strike[size_t(y * row_words * 2 + col / 8)] |= uint8_t(0x80 >> (col % 8));
                }
    }
    const uint32_t ow_at = 26 + uint32_t(strike.size()) + 2 * uint32_t(count);
    const uint32_t owt = (ow_at - nf_owt_loc) / 2;
    bytes b;
    add16(b, f.type);
    add16(b, uint16_t(f.first));
    add16(b, uint16_t(f.last));
    add16(b, uint16_t(wid_max));
    add16(b, uint16_t(f.kern_max));
    add16(b, owt > 0xFFFF ? owt >> 16 : uint16_t(-f.descent));
    add16(b, uint16_t(rect_w));
    add16(b, uint16_t(height));
    add16(b, owt & 0xFFFF);
    add16(b, uint16_t(f.ascent));
    add16(b, uint16_t(f.descent));
    add16(b, uint16_t(f.leading));
    add16(b, uint16_t(row_words));
    b.insert(b.end(), strike.begin(), strike.end());
    for (int v : loc)
        add16(b, uint16_t(v));
    for (int i = 0; i < count; i++) {
        const nf_char *c = at[size_t(i)];
        add16(b, c ? uint16_t(c->off << 8 | c->adv) : 0xFFFF);
    }
    if (f.type & nf_has_wid)
        for (int i = 0; i < count; i++) {
            const nf_char *c = at[size_t(i)];
            add16(b, !c ? 0 : c->frac >= 0 ? uint16_t(c->frac) : uint16_t(c->adv << 8));
        }
    if (f.type & nf_has_hgt)
        for (int i = 0; i < count; i++) {
            const nf_char *c = at[size_t(i)];
            int top = -1, end = 0;
            for (int y = 0; c && y < int(c->rows.size()); y++)
                if (c->rows[size_t(y)].find('#') != std::string::npos) {
                    top = top < 0 ? y : top;
                    end = y + 1;
                }
            add16(b, top < 0 ? 0 : uint16_t(top << 8 | (end - top)));
        }
    return b;
}

// A FOND with the given family id and association entries, and the count
// word as stored (count - 1) unless given.
inline bytes make_fond(int16_t fam_id, const std::vector<fond_ent> &ents, int stored_n = -2)
{
    bytes b;
    add16(b, 0x1000); // ffFlags
    add16(b, uint16_t(fam_id));
    add16(b, 0);
    add16(b, 255);
    while (b.size() < size_t(fond_hdr_len))
        add16(b, 0);
    add16(b, stored_n == -2 ? uint16_t(ents.size() - 1) : uint16_t(stored_n));
    for (const fond_ent &e : ents) {
        add16(b, e.size);
        add16(b, e.style);
        add16(b, uint16_t(e.id));
    }
    return b;
}

inline rdr view(const bytes &b)
{
    return rdr{b.data(), b.size()};
}
