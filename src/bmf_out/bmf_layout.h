// The layout of a bitmap-font (bmf) file, for its writer and its readers.
#pragma once
#include <cstdint>

inline constexpr uint32_t bmf_magic = 0x7C42653B;
inline constexpr uint16_t bmf_const = 0x0300;
inline constexpr int bmf_fixed_hdr = 36;    // bytes before the family name
inline constexpr int bmf_slot_len = 8;
inline constexpr uint32_t bmf_free_slot = 0xFFFFFFFF;
inline constexpr int bmf_rec_max = 24 + 255 * 128;   // the largest glyph record

// Field offsets of the header.
inline constexpr int bmf_h_len = 4, bmf_h_lf = 8, bmf_h_ls = 10, bmf_h_mask = 22,
                     bmf_h_size = 24, bmf_h_const = 26;

// Fields of a hash slot, and the header length for names of lf and ls bytes.
inline constexpr int bmf_s_off = 0, bmf_s_code = 4;
constexpr uint32_t bmf_hdr_len(uint32_t lf, uint32_t ls)
{
    return bmf_fixed_hdr + 2 + lf + ls;
}

inline constexpr const char bmf_write_err[] = "cannot write out-file(bmf)";

constexpr uint32_t bmf_hash(uint32_t code, uint32_t mask)
{
    return ((code * 8) ^ (code / 4)) & mask;
}
