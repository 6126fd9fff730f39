// Writing the tables of the TrueType output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "base/log.h"
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/plan.h"
#include "ttf_out/tbl_write.h"

// Opens ofn.ttf in sink and writes every planned table behind the gap kept
// for the directory.
void emit_ttf(const sfnt_font &f, tbl_plan &p, ofile &out, glyphwain::sink &sink,
              const std::string &ofn, logbuf &log);
