// The one reader for untrusted bytes: a bounded view of loaded file data.
// Every access checks in the overflow-safe form before it touches memory and
// reports failure instead of reading; offsets are 64-bit so that a 32-bit
// offset plus a 32-bit length taken from a font cannot wrap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct rdr {
    const unsigned char *p = nullptr;
    size_t n = 0;
};

// [off, off + len) lies inside r.
constexpr bool rd_has(rdr r, uint64_t off, uint64_t len)
{
    return off <= r.n && len <= r.n - off;
}

inline bool rd_u8(rdr r, uint64_t off, uint8_t &v)
{
    if (!rd_has(r, off, 1))
        return false;
    v = r.p[off];
    return true;
}

inline bool rd_i8(rdr r, uint64_t off, int8_t &v)
{
    uint8_t u;
    if (!rd_u8(r, off, u))
        return false;
    v = static_cast<int8_t>(u);
    return true;
}

inline bool rd_u16(rdr r, uint64_t off, uint16_t &v)
{
    if (!rd_has(r, off, 2))
        return false;
    v = static_cast<uint16_t>(r.p[off] << 8 | r.p[off + 1]);
    return true;
}

inline bool rd_u32(rdr r, uint64_t off, uint32_t &v)
{
    if (!rd_has(r, off, 4))
        return false;
    const unsigned char *q = r.p + off;
    v = uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
    return true;
}

// Copies [off, off + len) of r to dst: a record read with one check.
inline bool rd_copy(rdr r, uint64_t off, size_t len, unsigned char *dst)
{
    if (!rd_has(r, off, len))
        return false;
    if (len)
        std::memcpy(dst, r.p + off, len);
    return true;
}

// The sub-view [off, off + len) of r.
inline bool rd_sub(rdr r, uint64_t off, uint64_t len, rdr &out)
{
    if (!rd_has(r, off, len))
        return false;
    out.p = r.p + off;
    out.n = static_cast<size_t>(len);
    return true;
}

// The view from off to the end of r.
inline bool rd_from(rdr r, uint64_t off, rdr &out)
{
    if (off > r.n)
        return false;
    return rd_sub(r, off, r.n - off, out);
}
