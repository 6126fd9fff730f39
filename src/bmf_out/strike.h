// The walk over the embedded bitmap strikes of "bloc" and "bdat".
#pragma once
#include <cstdint>

// A strike stops after this many (code, range) matches. A well-formed strike
// has at most one per mapped code, 65,535 in all; only overlapping ranges of
// a damaged font come near it.
inline constexpr uint64_t strike_match_cap = 2 * 65536;

// Loads "bloc" and "bdat" and writes one bmf file per strike.
void walk_strikes();
