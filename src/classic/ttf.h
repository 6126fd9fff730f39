// A classic bitmap family to bitmap-only TrueType: outputname.ttf with each
// size of the plain style as one strike, outputname_<Style>.ttf for each
// other style (the style words joined, as in the bmf names).
#pragma once
#include "base/log.h"
#include "classic/faces.h"
#include "classic/macuni.h"
#include "sfnt_in/inp.h"
#include "ttf_out/sbit.h"
#include <glyphwain/convert.h>
#include <functional>
#include <string>
#include <vector>

// The file of a style: ofn.ttf, or ofn_<style words without spaces>.ttf.
std::string style_ttf_path(const std::string &ofn, uint16_t style);

// Prints "create ttf" and writes the files in the order their styles first
// appear in the face, plain first. What the decoder warns of goes to warn
// (a -be run has said it with its bmf files). Returns the files written.
int classic_ttf(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                const std::string &ofn, logbuf &log, logbuf &warn);

// A size's line as its font gives it, in pixels: ascent (up), descent
// (down) and leading.
struct cls_line {
    int asc = 0, desc = 0, leading = 0;
};

// One style's strikes as its files take them: glyph 0 an empty .notdef,
// then one glyph per character any size has, in character order.
struct cls_style {
    uint16_t style = 0;             // the QuickDraw style words
    std::vector<uint32_t> unis;     // glyph i + 1's character
    std::vector<sbit_size> sizes;   // smallest first, each with a glyph
    std::vector<cls_line> lines;    // each size's line
};

// Reads the family's styles in the order classic_ttf writes them and hands
// each to put, which returns whether it wrote a file. Returns the styles
// written.
using style_put = std::function<bool(const cls_style &, const code_map &)>;
int classic_styles(const inp_file &in, const classic_face &cf, logbuf &log, logbuf &warn,
                   const style_put &put);

// The family name as stored (the script's bytes, at most 255), and decoded
// through the family's codes (a code without a character becomes '?').
std::string cls_family(const classic_face &cf);
std::u16string fam_utf16(const std::string &mac, const code_map &map);
