// A classic bitmap family to bitmap-only TrueType: outputname.ttf with each
// size of the plain style as one strike, outputname_<Style>.ttf for each
// other style (the style words joined, as in the bmf names).
#pragma once
#include "base/log.h"
#include "classic/faces.h"
#include "sfnt_in/inp.h"
#include <glyphwain/convert.h>
#include <string>

// The file of a style: ofn.ttf, or ofn_<style words without spaces>.ttf.
std::string style_ttf_path(const std::string &ofn, uint16_t style);

// Prints "create ttf" and writes the files in the order their styles first
// appear in the face, plain first. What the decoder warns of goes to warn
// (a -be run has said it with its bmf files). Returns the files written.
int classic_ttf(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                const std::string &ofn, logbuf &log, logbuf &warn);
