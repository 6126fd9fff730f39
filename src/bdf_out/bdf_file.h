// Writing a finished BDF file: the one place its bytes reach the disk.
#pragma once
#include <string>
#include "base/log.h"

inline constexpr const char bdf_write_err[] = "cannot write out-file(bdf)";

// Writes text to path under a temporary name, renames it into place and
// types it; size is the strike's, for the progress line.
void write_bdf(const std::string &text, const std::string &path, int size, logbuf &log);
