// One size of a bitmap face as a TrueType file of its own: outlines traced
// from that size's pixels beside its strike, every metric on whole pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "base/log.h"
#include "cmap/cmap_make.h"
#include "ttf_out/sbit.h"

struct px_font {
    // The strike: glyph 0 is an empty .notdef, z.imgs holds glyphs 1 to n in
    // order, 1 bit a pixel.
    sbit_size z;
    int gap = 0;                 // the line's leading, in pixels
    std::vector<code_gid> cm;    // ascending codes
    bool symbol = false;         // a (3,0) cmap
    uint16_t style = 0;          // QuickDraw style bits
    std::string fam_mac;         // the family as stored (mac_enc's bytes)
    uint16_t mac_enc = 0;
    std::u16string fam_uni;      // the same, decoded
};

// A file's outlines and strike together may take this much, or the run ends
// with "outlines of PATH too large": a pixel costs at most a few bytes of
// glyf, and nothing real comes near.
inline uint64_t px_cap(uint64_t input_size)
{
    return (uint64_t(8) << 20) + 2 * input_size;
}

// The whole file: glyf/loca, EBDT/EBLC, OS/2, cmap, gasp, head, hhea,
// hmtx, maxp 1.0, name (the family "<family> <size>") and post. A glyph of
// more outline points than a glyph holds is left without outline, with a
// line in log.
std::vector<unsigned char> px_ttf(const px_font &f, uint64_t cap, const std::string &path,
                                  logbuf &log);
