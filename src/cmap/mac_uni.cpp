#include "cmap/mac_uni.h"
#include <string>
#include "platform/charset.h"
#include "platform/mac_enc.h"
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include "platform/utf8.h"

namespace {
struct script_name {
    int script;
    const char *name;
};
// The scripts classic families convert through as well.
constexpr script_name names[] = {
    {enc_roman, "Roman"},        {enc_japanese, "Japanese"},
    {2, "Traditional Chinese"},  {3, "Korean"},
    {enc_cyrillic, "Cyrillic"},  {25, "Simplified Chinese"},
    {enc_central_eur, "Central European"},
};

// Splits a code into the bytes a converter reads and returns how many: 0x41 is one byte, 0x8140
// the two bytes 0x81 0x40. b needs room for two.
int bytes_of(uint32_t code, char *b)
{
    if (code <= 0xFF) {
        b[0] = static_cast<char>(code);
        return 1;
    }
    b[0] = static_cast<char>(code >> 8);
    b[1] = static_cast<char>(code & 0xFF);
    return 2;
}

int32_t one_char(const std::string &u8)
{
    std::vector<uint32_t> cps;
    return utf8_codes(u8, cps) && cps.size() == 1 ? static_cast<int32_t>(cps[0]) : -1;
}

int32_t sjis_uni(uint32_t code)
{
    char in[2];
    const int n = bytes_of(code, in);
    // A refused byte comes back as the substitute: pick one no input byte is.
    const char sub = in[0] == 0x1A || (n == 2 && in[1] == 0x1A) ? 0x1B : 0x1A;
    char out[8];
    int32_t sl = n, dl = sizeof out, st = 0;
    if (convert_to_utf8(B_SJIS_CONVERSION, in, &sl, out, &dl, &st, sub) != 0 || st != 0 ||
        sl != n)
        return -1;
    const std::string u8(out, size_t(dl));
    if (u8.find(sub) != std::string::npos)
        return -1;
    return one_char(u8);
}

}

const char *mac_script_name(int script)
{
    for (const script_name &s : names)
        if (s.script == script)
            return script == enc_roman || script == enc_japanese || enc_charset(script) ? s.name
                                                                                      : nullptr;
    return nullptr;
}

bool mac_codes_uni(int script, const std::vector<uint32_t> &codes, std::vector<int32_t> &uni)
{
    uni.assign(codes.size(), -1);
    if (!mac_script_name(script))
        return false;
    if (script == enc_roman || script == enc_japanese) {
        for (size_t i = 0; i < codes.size(); i++)
            uni[i] = script == enc_japanese ? sjis_uni(codes[i])
                     : codes[i] <= 0xFF     ? static_cast<int32_t>(mac_roman_uni(uint8_t(codes[i])))
                                            : -1;
        return true;
    }
    const cs_table *t = cs_of(script);
    if (!t)
        return false;
    for (size_t i = 0; i < codes.size(); i++)
        uni[i] = cs_uni(*t, codes[i]);
    return true;
}
