// The input, read by absolute position: a file, or bytes held in memory.
// Every read is checked against its length before it is made.
#pragma once
#include <cstddef>
#include <cstdint>

struct inp_file {
    int fd = -1;
    uint64_t size = 0;
    const unsigned char *mem = nullptr;   // the bytes, when they are in memory (fd -1)
};

// Whether a and b are the same stream.
inline bool same_inp(const inp_file &a, const inp_file &b)
{
    return a.fd == b.fd && a.mem == b.mem;
}

// Reads n bytes at pos into dst. False when [pos, pos + n) is not inside
// the file or the read fails.
bool inp_read(const inp_file &f, uint64_t pos, size_t n, unsigned char *dst);
