#include "platform/textconv.h"
#include <cerrno>
#include <cstring>
#include <iconv.h>

// Apple's single-byte additions to Shift-JIS, which the C library's table
// either lacks or reads otherwise (it takes 0x7E for an overline).
static const char *apple_single(unsigned char b)
{
    switch (b) {
    case 0x7E: return "~";
    case 0x80: return "\\";
    case 0xA0: return "\xC2\xA0";
    case 0xFD: return "\xC2\xA9";
    case 0xFE: return "\xE2\x84\xA2";
    case 0xFF: return "\xE2\x80\xA6";
    default: return nullptr;
    }
}

static bool sjis_lead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Converts one character of 1 or 2 bytes with cd; returns its UTF-8 length,
// or -1 when the C library cannot convert it.
static int conv_unit(iconv_t cd, const char *in, size_t n, char *u8, size_t cap)
{
    if (cd == (iconv_t)-1)
        return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *ip = const_cast<char *>(in);
    char *op = u8;
    size_t il = n, ol = cap;
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0)
        return -1;
    return static_cast<int>(op - u8);
}

int convert_to_utf8(uint32_t src_enc, const char *src, int32_t *src_len, char *dst,
                    int32_t *dst_len, int32_t *state, char substitute)
{
    if (src_enc != B_SJIS_CONVERSION)
        return -1;
    const int32_t n = *src_len < 0 ? 0 : *src_len;
    const int32_t cap = *dst_len < 0 ? 0 : *dst_len;
    // Opened for each string, not kept: conversions may run on several
    // threads at once, and a descriptor holds its shift state.
    const iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    int32_t i = 0, o = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(src[i]);
        char u8[8];
        int len;
        int step;
        if (const char *a = apple_single(b)) {
            len = static_cast<int>(std::strlen(a));
            std::memcpy(u8, a, len);
            step = 1;
        } else if (sjis_lead(b) && i + 1 == n) {
            *state = b;   // the source ends inside a two-byte character
            break;
        } else {
            step = sjis_lead(b) ? 2 : 1;
            len = conv_unit(cd, src + i, step, u8, sizeof u8);
            if (len < 0) {
                // Not convertible: one substitute for this byte, then go on
                // from the next one.
                u8[0] = substitute;
                len = 1;
                step = 1;
            }
        }
        if (len > cap - o)
            break;
        std::memcpy(dst + o, u8, len);
        o += len;
        i += step;
    }
    if (cd != (iconv_t)-1)
        iconv_close(cd);
    *src_len = i;
    *dst_len = o;
    return 0;
}

std::string utf16be_to_utf8(const unsigned char *p, size_t n)
{
    // Opened for each string: a run converts a few, on whichever thread.
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "UTF-16BE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    char buf[256];
    char *in = const_cast<char *>(reinterpret_cast<const char *>(p));
    size_t left = n & ~size_t(1);
    while (left > 0) {
        char *o = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &in, &left, &o, &room);
        out.append(buf, size_t(o - buf));
        if (r == size_t(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";   // one unit it cannot take
            in += 2;
            left -= 2;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}
