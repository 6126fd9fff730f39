// An sfnt face without outlines (a bitmap-only face, or a glyf of length 0
// as in Debian's Terminus OTB) under --outline: one TrueType file per
// strike, outputname_<ppem>.ttf.
#pragma once
#include <string>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "cmap/cmap_choice.h"
#include "sfnt_in/sfnt_face.h"

// Whether the face has outlines of its own: a glyf of some length.
bool has_outlines(const sfnt_font &f);

// Prints "create outline ttf" and writes one file per strike of a ppem no
// earlier strike had, each with the glyphs its cmap maps that the strike
// has an image for; grey images are dark where the level is 4 or more.
// Returns the files written.
int sfnt_outline(const sfnt_face &face, const cmap_choice &cm, glyphwain::sink &sink,
                 const std::string &ofn, logbuf &log);
