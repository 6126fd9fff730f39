// The TrueType output's directory, whole-font checksum and file type.
#pragma once
#include <cstdint>
#include "base/log.h"
#include "platform/outfile.h"
#include "ttf_out/plan.h"

// searchRange, entrySelector and rangeShift for a directory of n entries.
void dir_hdr(int n, uint16_t &sr, uint16_t &es, uint16_t &rs);

// Writes the directory into the gap before the tables, patches head's
// checkSumAdjustment, closes the file under its final name and types it.
void write_dir(const tbl_plan &p, ofile &out, logbuf &log);
