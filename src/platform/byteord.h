// Big-endian numbers in buffers the program owns (output records, scratch
// records already bounds-checked). Untrusted input is read through rdr.h.
#pragma once
#include <cstdint>
#include <cstring>

inline uint16_t get_be16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t get_be32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void put_be16(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void put_be32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// An IEEE 754 single, stored big-endian (the glyph record's advances).
inline void put_bef(unsigned char *p, float f)
{
    static_assert(sizeof(float) == 4);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put_be32(p, u);
}

inline float get_bef(const unsigned char *p)
{
    uint32_t u = get_be32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
