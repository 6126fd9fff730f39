// A TrueType font compressed as WOFF2: the one place that sees the woff2
// library, so that a build without it changes this unit alone.
#pragma once
#include <cstddef>
#include <memory>

struct woff2_file {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
};

// font's n bytes as a WOFF2 file in out; false when the library refuses
// the font.
bool woff2_of(const unsigned char *font, size_t n, woff2_file &out);
