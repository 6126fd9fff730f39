// The tables other than the strikes of a classic family's bitmap-only
// TrueType file: what readers need to take it as a face of the family.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The face as the tables describe it, in font units (upem per em).
struct cls_face {
    uint16_t upem = 2048;
    int px = 1;                     // one pixel of the largest strike
    uint16_t style = 0;             // QuickDraw style bits, which macStyle shares
    uint8_t low_ppem = 0;           // the smallest strike
    int asc = 0, desc = 0, gap = 0; // the largest strike's line, desc negative
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::vector<uint16_t> adv; // per glyph, 0 for .notdef
    std::vector<int16_t> lsb;
    uint16_t first_code = 0, last_code = 0; // what the cmap maps
    bool symbol = false;                    // a (3,0) cmap at 0xF000 + code
};

std::vector<unsigned char> cls_head(const cls_face &f);
std::vector<unsigned char> cls_hhea(const cls_face &f);
std::vector<unsigned char> cls_hmtx(const cls_face &f);
std::vector<unsigned char> cls_maxp(const cls_face &f);
std::vector<unsigned char> cls_os2(const cls_face &f);
std::vector<unsigned char> cls_post(const cls_face &f);

// The names: family (1), style (2), full name (4), version (5) and
// PostScript name (6), as Macintosh records of the family's script (its
// name bytes as stored) and Windows English ones (UTF-16, (3,0) for a
// symbol family). fam_mac is the stored name, fam_uni the same decoded.
std::vector<unsigned char> cls_name(const cls_face &f, const std::string &fam_mac, uint16_t mac_enc,
                                    const std::u16string &fam_uni);
