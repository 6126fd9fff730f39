#include "platform/mac_enc.h"
#include "platform/mac_pict.h"
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include <algorithm>
#include <iconv.h>

namespace
{
// One charset per script code; glibc has none for the other scripts. Mac
// Roman is not among them: glibc's differs from Apple's table, which the
// rest of the program follows.
struct enc_cs {
    int enc;
    const char *cs;
};
constexpr enc_cs charsets[] = {
    {enc_japanese, "SHIFT_JIS"}, // through the Apple Shift-JIS of platform/textconv
    {2, "BIG5"},                 // traditional Chinese
    {3, "EUC-KR"},               // Korean
    {enc_cyrillic, "MAC-CYRILLIC"},
    {25, "GB2312"}, // simplified Chinese
    {enc_central_eur, "MAC-CENTRALEUROPE"},
};

// One UTF-8 character, or -1 when s is not exactly one.
int32_t utf8_one(const char *s, int n)
{
    const auto b = [&](int i) { return static_cast<unsigned char>(s[i]); };
    if (n == 1 && b(0) < 0x80)
        return b(0);
    if (n == 2 && (b(0) & 0xE0) == 0xC0)
        return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (n == 3 && (b(0) & 0xF0) == 0xE0)
        return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    if (n == 4 && (b(0) & 0xF8) == 0xF0)
        return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    return -1;
}

// A single byte in Apple's Shift-JIS: lead bytes of two-byte characters and
// refused bytes are no character.
int32_t sjis_one(uint8_t c)
{
    // The converter marks a refused byte with the substitute; pick one that
    // is not the byte itself.
    const char sub = c == 0x1A ? 0x1B : 0x1A;
    const char in = static_cast<char>(c);
    char out[8];
    int32_t sl = 1, dl = sizeof out, st = 0;
    if (convert_to_utf8(B_SJIS_CONVERSION, &in, &sl, out, &dl, &st, sub) != 0 || st != 0 ||
        sl != 1 || (dl == 1 && out[0] == sub))
        return -1;
    return utf8_one(out, dl);
}
} // namespace

const char *enc_charset(int enc)
{
    for (const enc_cs &e : charsets)
        if (e.enc == enc)
            return e.cs;
    return nullptr;
}

code_map make_code_map(int enc, logbuf &log)
{
    code_map m;
    m.enc = enc;
    std::fill(std::begin(m.uni), std::end(m.uni), -1);
    if (enc == enc_roman) {
        for (int c = 0; c < 256; c++)
            m.uni[c] = int32_t(mac_roman_uni(static_cast<uint8_t>(c)));
        return m;
    }
    if (enc == enc_symbol || enc == enc_dingbats) {
        for (int c = 0; c < 256; c++)
            m.uni[c] = enc == enc_symbol ? mac_symbol_uni(static_cast<uint8_t>(c))
                                         : mac_dingbats_uni(static_cast<uint8_t>(c));
        return m;
    }
    const char *cs = enc_charset(enc);
    if (enc == enc_japanese) {
        for (int c = 0; c < 256; c++)
            m.uni[c] = sjis_one(static_cast<uint8_t>(c));
        return m;
    }
    iconv_t cd = cs ? iconv_open("UCS-4BE", cs) : (iconv_t)-1;
    if (cd == (iconv_t)-1) {
        lprintf(log,
                "no converter to Unicode for Mac encoding %d: character codes left as they are\n",
                enc);
        m.as_is = true;
        for (int c = 0; c < 256; c++)
            m.uni[c] = c;
        return m;
    }
    for (int c = 0; c < 256; c++) {
        char in = static_cast<char>(c);
        unsigned char out[8];
        char *ip = &in, *op = reinterpret_cast<char *>(out);
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Exactly one character, converted without approximation.
        if (iconv(cd, &ip, &il, &op, &ol) != 0 || il != 0 || sizeof out - ol != 4)
            continue;
        m.uni[c] = int32_t(uint32_t(out[0]) << 24 | uint32_t(out[1]) << 16 | uint32_t(out[2]) << 8 |
                           out[3]);
    }
    iconv_close(cd);
    return m;
}
