#include "classic/macuni.h"
#include "container/mac_roman.h"
#include "platform/textconv.h"
#include <algorithm>
#include <cstdio>
#include <iconv.h>
#include <string>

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

int fam_enc(const fond &f, std::string_view name)
{
    if (name == "Symbol")
        return enc_symbol;
    if (name == "Zapf Dingbats")
        return enc_dingbats;
    return fam_script(f.fam_id);
}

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

std::vector<uni_glyph> uni_order(const std::vector<nfnt_glyph> &glyphs, const code_map &m,
                                 int font_id, logbuf &log)
{
    std::vector<uni_glyph> out;
    out.reserve(glyphs.size());
    std::string none, twice;
    auto note = [](std::string &s, int code) {
        char b[8];
        std::snprintf(b, sizeof b, " 0x%02X", code);
        s += b;
    };
    for (size_t i = 0; i < glyphs.size(); i++) {
        const int32_t u = m.uni[glyphs[i].code];
        if (u < 0)
            note(none, glyphs[i].code);
        else
            out.push_back({uint32_t(u), int(i)});
    }
    // Glyphs come in code order, so a stable sort keeps the lower code first.
    std::stable_sort(out.begin(), out.end(),
                     [](const uni_glyph &a, const uni_glyph &b) { return a.uni < b.uni; });
    size_t k = 0;
    for (size_t i = 0; i < out.size(); i++) {
        if (k && out[k - 1].uni == out[i].uni) {
            note(twice, glyphs[size_t(out[i].g)].code);
            continue;
        }
        out[k++] = out[i];
    }
    out.resize(k);
    const char *cs = enc_charset(m.enc);
    if (!none.empty())
        lprintf(log, "font %d: codes without a character in %s, dropped:%s\n", font_id,
                cs ? cs : "its encoding", none.c_str());
    if (!twice.empty())
        lprintf(log, "font %d: codes of a character an earlier code has, dropped:%s\n", font_id,
                twice.c_str());
    return out;
}
