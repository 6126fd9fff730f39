// Writing the tables of the TrueType output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "base/log.h"
#include "platform/outfile.h"
#include "cmap/cmap_choice.h"
#include "sfnt_in/sfnt_face.h"
#include "ttf_out/plan.h"
#include "ttf_out/tbl_write.h"

// Opens ofn.ttf in sink and writes every planned table of face behind the
// gap kept for the directory, the cmap from the map cm chose.
void emit_ttf(const sfnt_face &face, const cmap_choice &cm, tbl_plan &p, ofile &out,
              glyphwain::sink &sink, const std::string &ofn, logbuf &log);
