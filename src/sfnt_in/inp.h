// The input file, read by absolute position. Every read is checked against
// the file's length before it is made.
#pragma once
#include <cstddef>
#include <cstdint>

struct inp_file {
    int fd = -1;
    uint64_t size = 0;
};

// Reads n bytes at pos into dst. False when [pos, pos + n) is not inside
// the file or the read fails.
bool inp_read(const inp_file &f, uint64_t pos, size_t n, unsigned char *dst);
