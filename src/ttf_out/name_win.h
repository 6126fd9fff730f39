// Windows lists fonts by their platform-3 names: a face whose name table
// has none gets Windows English records made from its Macintosh ones.
#pragma once
#include <vector>
#include "sfnt_in/rdr.h"

// The name table in view with a (3,1,0x409) record for each name ID of a
// Macintosh Roman (1,0,0) record, else of a Japanese (1,1,x) one, its text
// converted to UTF-16, all records sorted. Empty when the table is to be
// carried as it is: it has a platform-3 record, nothing converts, or it is
// not a whole format 0 table.
std::vector<unsigned char> add_win_names(rdr name);
