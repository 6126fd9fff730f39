// The walk over the embedded bitmap strikes of "bloc" and "bdat".
#pragma once
#include <cstdint>

// A strike stops after this many (code, range) matches. A well-formed strike
// has at most one per mapped code, 65,535 in all; only overlapping ranges of
// a damaged font come near it.
inline constexpr uint64_t strike_match_cap = 2 * 65536;

// The walk passes over the remaining strikes once this much work is done: a
// strike costs its walk over the codes (65,536), its index entries and its
// matches. Room for 64 strikes at their worst; many strikes sharing one
// overlapped index array would otherwise multiply each strike's cap.
inline constexpr uint64_t walk_budget = 64 * (65536 + strike_match_cap);

// Image bytes the whole walk may turn into records. A well-formed font reads
// each image about once, so this many times bdat leaves room for shared
// glyphs; one large image shared by every glyph of every strike would
// otherwise write gigabytes per strike from a few kilobytes of font.
inline constexpr uint64_t img_read_factor = 16, img_read_slack = uint64_t(16) << 20;

// Loads "bloc" and "bdat" and writes one bmf file per strike.
void walk_strikes();
