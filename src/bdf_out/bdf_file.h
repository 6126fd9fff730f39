// A strike's BDF file on disk: written whole under a temporary name, then
// renamed into place in its turn, as the strikes are committed.
#pragma once
#include <string>
#include "base/log.h"
#include "bdf_out/bdf.h"
#include "platform/outfile.h"

inline constexpr const char bdf_write_err[] = "cannot write out-file(bdf)";

// Writes f's file under a temporary name beside path, which tmp then holds,
// through out (its window kept from file to file).
void write_bdf(const bdf_font &f, const std::string &path, ofile &out, std::string &tmp,
               logbuf &log);

// Renames a written BDF file to path and types it.
void commit_bdf(std::string &tmp, const std::string &path, logbuf &log);
