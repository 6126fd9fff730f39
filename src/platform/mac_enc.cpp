#include "platform/mac_enc.h"
#include "platform/mac_pict.h"
#include "platform/charset.h"
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include <algorithm>

namespace
{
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
    // Japanese has a table but goes through the Apple Shift-JIS of
    // platform/textconv; Mac Roman is not among them: glibc's differs from
    // Apple's table, which the rest of the program follows.
    const cs_table *t = cs_of(enc);
    return t ? t->name : nullptr;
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
    if (enc == enc_japanese) {
        for (int c = 0; c < 256; c++)
            m.uni[c] = sjis_one(static_cast<uint8_t>(c));
        return m;
    }
    const cs_table *t = cs_of(enc);
    if (!t) {
        lprintf(log,
                "no converter to Unicode for Mac encoding %d: character codes left as they are\n",
                enc);
        m.as_is = true;
        for (int c = 0; c < 256; c++)
            m.uni[c] = c;
        return m;
    }
    for (int c = 0; c < 256; c++)
        m.uni[c] = cs_uni(*t, uint32_t(c));
    return m;
}
