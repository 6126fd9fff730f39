// A classic family under --outline: one TrueType file per size and style,
// outputname_<size>.ttf and outputname_<size>_<Style>.ttf.
#pragma once
#include <cstdint>
#include <string>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "classic/faces.h"
#include "sfnt_in/inp.h"

// The file of one size and style.
std::string px_ttf_path(const std::string &ofn, int size, uint16_t style);

// Prints "create outline ttf" and writes the files, style by style as
// classic_ttf orders them, smallest size first. What the decoder warns of
// goes to warn. Returns the styles that gave a file.
int classic_outline(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                    const std::string &ofn, logbuf &log, logbuf &warn);
