/*
 * Decides from the 128-byte header whether a file is MacBinary, then works out where its two forks
 * lie. The cheap tests of fixed bytes and name come before the version is judged, and the fork
 * bounds come last. Whenever read_macbin returns false, mb is left empty.
 */
#include "container/macbin.h"
#include "container/crc16.h"
#include "sfnt_in/rdr.h"

namespace {
constexpr uint64_t k_hdr = 128;
constexpr uint64_t k_name_len = 1, k_name = 2, k_zero1 = 74, k_data_len = 83, k_rsrc_len = 87;
constexpr uint64_t k_zero2 = 82;   // zero in every version
constexpr uint64_t k_sec_len = 120, k_ver = 122, k_crc = 124;
constexpr uint8_t k_ver2 = 129, k_ver3 = 130;

uint64_t pad128(uint64_t n)
{
    // Rounds up to a multiple of 128: 0 stays 0, 1 and 128 give 128, 129 gives 256.
    return (n + 127) & ~uint64_t(127);
}
}

bool read_macbin(const inp_file &f, macbin &mb)
{
    mb = macbin{};
    unsigned char h[k_hdr];
    if (!inp_read(f, 0, sizeof h, h))
        return false;
    const rdr hr{h, sizeof h};
    uint8_t z0 = 1, nlen = 0, z1 = 1, z2 = 1, ver = 0;
    rd_u8(hr, 0, z0);
    rd_u8(hr, k_name_len, nlen);
    rd_u8(hr, k_zero1, z1);
    rd_u8(hr, k_zero2, z2);
    rd_u8(hr, k_ver, ver);
    if (z0 != 0 || nlen < 1 || nlen > 63 || z1 != 0 || z2 != 0)
        return false;
    uint8_t c = 0;
    for (uint64_t i = 0; i < nlen; i++)
        if (!rd_u8(hr, k_name + i, c) || c == 0)
            return false;
    uint16_t sec = 0;
    if (ver >= k_ver2) {
        rdr covered;
        uint16_t crc = 0;
        rd_sub(hr, 0, k_crc, covered);
        rd_u16(hr, k_crc, crc);
        if (crc16(0, covered) != crc)
            return false;
        rd_u16(hr, k_sec_len, sec);
        mb.ver = ver >= k_ver3 ? 3 : 2;
    } else if (ver == 0) {
        // MacBinary I writes no version byte; any other value is no version
        // this reader knows.
        mb.ver = 1;
    } else {
        return false;
    }
    uint32_t dlen = 0, rlen = 0;
    rd_u32(hr, k_data_len, dlen);
    rd_u32(hr, k_rsrc_len, rlen);
    // With sec 0 and dlen 300 the data starts at 128 and the resource fork at 128 + 384 = 512.
    mb.data = {k_hdr + pad128(sec), dlen};
    // When rlen is 0 this offset may lie past the end of the file, so it is checked only for a
    // fork that has bytes.
    mb.rsrc = {mb.data.off + pad128(dlen), rlen};
    // The last fork's padding may be missing.
    if (!reg_in(f, mb.data) || (rlen > 0 && !reg_in(f, mb.rsrc))) {
        mb = macbin{};
        return false;
    }
    return true;
}
