// Text conversion to UTF-8, standing in for the platform's text-encoding
// service. Only Shift-JIS (Apple's Japanese encoding) is needed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint32_t B_SJIS_CONVERSION = 11;
inline constexpr char B_SUBSTITUTE = 0x1A;

// Converts *src_len bytes of src to UTF-8 into dst, writing at most *dst_len
// bytes and never part of a character. On return *src_len is the number of
// source bytes taken, *dst_len the number of bytes written. Each source byte
// that cannot be converted becomes one substitute byte. *state is left
// non-zero (the dangling lead byte) when the source ends inside a two-byte
// character. Returns 0, or -1 for an encoding other than Shift-JIS.
int convert_to_utf8(uint32_t src_enc, const char *src, int32_t *src_len, char *dst,
                    int32_t *dst_len, int32_t *state, char substitute);

// UTF-16BE text (Windows name records) as UTF-8, as glibc's iconv reads
// it: a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string utf16be_to_utf8(const unsigned char *p, size_t n);
