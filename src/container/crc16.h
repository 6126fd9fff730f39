// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection): the check of
// MacBinary II/III headers and of BinHex 4.0 headers and forks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include "sfnt_in/rdr.h"

inline constexpr std::array<uint16_t, 256> k_crc16_tab = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; i++) {
        unsigned c = i << 8;
        for (int k = 0; k < 8; k++)
            c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
        t[i] = uint16_t(c);
    }
    return t;
}();

inline uint16_t crc16_byte(uint16_t crc, uint8_t b)
{
    return uint16_t(crc << 8) ^ k_crc16_tab[(crc >> 8 ^ b) & 0xFF];
}

inline uint16_t crc16(uint16_t crc, rdr r)
{
    uint8_t b = 0;
    for (size_t i = 0; rd_u8(r, i, b); i++)
        crc = crc16_byte(crc, b);
    return crc;
}
