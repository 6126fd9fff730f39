// A classic bitmap family to bmf files: one per size and style.
#pragma once
#include <string>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "classic/faces.h"
#include "sfnt_in/inp.h"

// Prints "create bmf" and writes ofn_<size> (ofn_<size>_<style> for a style
// other than plain) into sink for each strike of the face, in the face's
// order; with bdf ("create bdf") ofn_<size>.bdf (ofn_<size>_<style>.bdf) as
// well, or only those without bmf. Returns the strikes written: 0 when
// every font was refused.
int export_classic(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                   const std::string &ofn, bool bmf, bool bdf, logbuf &log);
