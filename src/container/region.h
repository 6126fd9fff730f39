// A stretch of the input file: the whole file, a fork, a container's entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include "sfnt_in/inp.h"

struct region {
    uint64_t off = 0, len = 0;
};

inline bool reg_in(const inp_file &f, region r)
{
    return r.off <= f.size && r.len <= f.size - r.off;
}

// Reads n bytes at rel from the start of r; false unless they lie in r and r in f.
inline bool reg_read(const inp_file &f, region r, uint64_t rel, size_t n, unsigned char *dst)
{
    return reg_in(f, r) && rel <= r.len && n <= r.len - rel && inp_read(f, r.off + rel, n, dst);
}

// The part of r from rel on (empty when rel lies past its end).
inline region reg_from(region r, uint64_t rel)
{
    return rel <= r.len ? region{r.off + rel, r.len - rel} : region{r.off + r.len, 0};
}
