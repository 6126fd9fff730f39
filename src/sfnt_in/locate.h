// Finding the sfnt inside the input file.
#pragma once
#include <cstdint>
#include "sfnt_in/inp.h"

// The lowest multiple of 4 at which the file's whole 256-byte blocks hold
// the version word "true", or -1 when there is none (or none up to limit).
int64_t scan_true(const inp_file &f, uint64_t limit = UINT64_MAX);

// The run's end for an input that holds no font.
inline constexpr char not_macttf[] = "file is not macttf";

// The same, ending the run with not_macttf when there is none.
uint64_t find_top(const inp_file &f);
