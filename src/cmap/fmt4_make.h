// Writing a format 4 subtable from a made map.
#pragma once
#include <vector>
#include "cmap/mac_map.h"

// The subtable mapping each pair (ascending, no U+FFFF), language 0; empty
// when it outgrows the format's 16-bit length.
std::vector<unsigned char> make_fmt4(const std::vector<uni_pair> &pairs);
