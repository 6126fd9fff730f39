// A strike's BDF file: written whole into the sink on the thread that
// walked the strike, then committed in its turn, as the strikes are.
#pragma once
#include <string>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "bdf_out/bdf.h"
#include "platform/outfile.h"

inline constexpr const char bdf_write_err[] = "cannot write out-file(bdf)";
inline constexpr const char bdf_mime[] = "application/x-font-bdf";

// Writes f's file to path in sink, through out (its window kept from file
// to file); id then holds the sink's output.
void write_bdf(glyphwain::sink &sink, const bdf_font &f, const std::string &path, ofile &out,
               int &id, logbuf &log);

// Commits a written BDF file (id is -1 after it).
void commit_bdf(glyphwain::sink &sink, int &id, logbuf &log);
