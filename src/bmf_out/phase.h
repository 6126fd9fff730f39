// The bitmap export: names, character map, hash size, then the strikes.
#pragma once
#include <string>
#include "base/log.h"
#include "sfnt_in/tbl.h"

void bmf_phase(const sfnt_font &f, tbl_store &s, const std::string &ofn, int jobs, logbuf &log);
