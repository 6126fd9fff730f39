// AppleSingle and AppleDouble: a header and a table of entries (ID, offset,
// length), the entries anywhere in the file.
#pragma once
#include <cstdint>
#include <vector>
#include "container/region.h"

inline constexpr uint32_t k_as_data = 1, k_as_rsrc = 2;

struct as_ent {
    uint32_t id;
    region at;
};

struct apple_single {
    bool dbl = false;            // AppleDouble (no data fork of its own)
    std::vector<as_ent> ents;    // in the order of their offsets
};

// The file is AppleSingle or AppleDouble: magic, version, and every entry
// inside the file.
bool read_apple_single(const inp_file &f, apple_single &as);
