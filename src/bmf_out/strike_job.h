// What every strike's walk reads, and the caps on its work.
#pragma once
#include <cstdint>
#include <string>
#include <glyphwain/convert.h>
#include "bmf_out/names.h"
#include "bmf_out/strike_idx.h"
#include "sfnt_in/rdr.h"
#include "sfnt_in/sbit_img.h"

// A strike stops after this many (code, range) matches. A well-formed strike
// has at most one per mapped code, 65,535 in all; only overlapping ranges of
// a damaged font come near it.
inline constexpr uint64_t strike_match_cap = 2 * 65536;

// The walk passes over the remaining strikes once this much work is done: a
// strike is charged 65,536 for its walk over the codes, its index entries and
// its matches. Room for 64 strikes at their worst; many strikes sharing one
// overlapped index array would otherwise multiply each strike's cap.
inline constexpr uint64_t walk_budget = 64 * (65536 + strike_match_cap);

// What every strike of a run reads.
struct strike_job {
    glyphwain::sink &sink;   // where the files go
    rdr bloc, bdat;
    const code_list &codes;
    const bmf_names &nm;
    uint32_t hashsize;
    const std::string &ofn;
    bool bmf;   // the strikes' bmf files are written
    bool bdf;   // and (or only) their BDF files
};
