#include "platform/textconv.h"
#include <cstring>
#include "platform/charset.h"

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

// The Mac script whose charset table is Shift-JIS: Japanese.
constexpr int sjis_script = 1;

static bool sjis_lead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// u as UTF-8 into u8 (room for 4); its length.
static int put_utf8(uint32_t u, char *u8)
{
    const auto b = [](uint32_t v) { return static_cast<char>(v); };
    if (u < 0x80) {
        u8[0] = b(u);
        return 1;
    }
    if (u < 0x800) {
        u8[0] = b(0xC0 | u >> 6);
        u8[1] = b(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        u8[0] = b(0xE0 | u >> 12);
        u8[1] = b(0x80 | (u >> 6 & 0x3F));
        u8[2] = b(0x80 | (u & 0x3F));
        return 3;
    }
    u8[0] = b(0xF0 | u >> 18);
    u8[1] = b(0x80 | (u >> 12 & 0x3F));
    u8[2] = b(0x80 | (u >> 6 & 0x3F));
    u8[3] = b(0x80 | (u & 0x3F));
    return 4;
}

// One character of 1 or 2 bytes in the charset's Shift-JIS as UTF-8; its
// length, or -1 when it is none.
static int conv_unit(const cs_table &t, const char *in, size_t n, char *u8)
{
    const auto by = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
    const int32_t u = cs_uni(t, n == 1 ? by(0) : uint32_t(by(0)) << 8 | by(1));
    return u < 0 ? -1 : put_utf8(uint32_t(u), u8);
}

int convert_to_utf8(uint32_t src_enc, const char *src, int32_t *src_len, char *dst,
                    int32_t *dst_len, int32_t *state, char substitute)
{
    if (src_enc != B_SJIS_CONVERSION)
        return -1;
    const int32_t n = *src_len < 0 ? 0 : *src_len;
    const int32_t cap = *dst_len < 0 ? 0 : *dst_len;
    const cs_table &sjis = *cs_of(sjis_script);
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
            len = conv_unit(sjis, src + i, step, u8);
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
    *src_len = i;
    *dst_len = o;
    return 0;
}

std::string utf16be_to_utf8(const unsigned char *p, size_t n)
{
    std::string out;
    const size_t units = n / 2;
    const auto at = [p](size_t i) { return uint32_t(p[2 * i]) << 8 | p[2 * i + 1]; };
    for (size_t i = 0; i < units; i++) {
        uint32_t u = at(i);
        if (u >= 0xD800 && u < 0xE000) {
            // A high surrogate and the low one after it make one character;
            // any other surrogate is one unit that cannot be taken.
            const uint32_t lo = i + 1 < units ? at(i + 1) : 0;
            if (u >= 0xDC00 || lo < 0xDC00 || lo >= 0xE000) {
                out += "\xEF\xBF\xBD";
                continue;
            }
            u = 0x10000 + ((u - 0xD800) << 10 | (lo - 0xDC00));
            i++;
        }
        char u8[4];
        out.append(u8, size_t(put_utf8(u, u8)));
    }
    return out;
}
