#include "ttf_out/os2.h"
#include <algorithm>
#include "platform/byteord.h"

namespace {
constexpr uint16_t st_bold = 1, st_italic = 2, st_underline = 4, st_outline = 8,
                   st_condensed = 32, st_extended = 64;
constexpr uint16_t fs_italic = 1, fs_underscore = 2, fs_outlined = 8, fs_bold = 32,
                   fs_regular = 64;

uint16_t u16_of(long v)
{
    return static_cast<uint16_t>(std::clamp<long>(v, 0, 0xFFFF));
}

uint16_t i16_of(long v)
{
    return static_cast<uint16_t>(std::clamp<long>(v, -32768, 32767));
}
}

std::vector<unsigned char> make_os2(const os2_src &s)
{
    std::vector<unsigned char> t(os2_len, 0);
    unsigned char *p = t.data();
    // The average of the advances that are not zero, as OS/2 version 3 on
    // defines it.
    long sum = 0, n = 0;
    for (uint16_t a : s.adv)
        if (a) {
            sum += a;
            n++;
        }
    uint16_t sel = 0;
    if (s.style & st_italic)
        sel |= fs_italic;
    if (s.style & st_underline)
        sel |= fs_underscore;
    if (s.style & st_outline)
        sel |= fs_outlined;
    if (s.style & st_bold)
        sel |= fs_bold;
    if (!(s.style & (st_bold | st_italic)))
        sel |= fs_regular;

    put_be16(p + 0, 1);        // version
    put_be16(p + 2, i16_of(n ? (sum + n / 2) / n : 0));   // xAvgCharWidth
    put_be16(p + 4, s.style & st_bold ? 700 : 400);      // usWeightClass
    put_be16(p + 6, s.style & st_condensed ? 3 : s.style & st_extended ? 7 : 5);
    put_be16(p + 8, 4);        // fsType: preview and print embedding
    put_be16(p + 10, 500);     // ySubscriptXSize
    put_be16(p + 12, 500);     // ySubscriptYSize
    put_be16(p + 14, 0);       // ySubscriptXOffset
    put_be16(p + 16, 360);     // ySubscriptYOffset
    put_be16(p + 18, 500);     // ySuperscriptXSize
    put_be16(p + 20, 500);     // ySuperscriptYSize
    put_be16(p + 22, 0);       // ySuperscriptXOffset
    put_be16(p + 24, 430);     // ySuperscriptYOffset
    put_be16(p + 26, 50);      // yStrikeoutSize
    put_be16(p + 28, 400);     // yStrikeoutPosition
    put_be16(p + 30, 0);       // sFamilyClass; panose at 32..41 stays zero
    for (int i = 0; i < 4; i++)
        put_be32(p + 42 + 4 * i, 0xFFFFFFFF);   // ulUnicodeRange1..4
    // achVendID at 58..61: four zero bytes
    put_be16(p + 62, sel);     // fsSelection
    put_be16(p + 64, s.first); // usFirstCharIndex
    put_be16(p + 66, s.last);  // usLastCharIndex
    put_be16(p + 68, i16_of(s.asc));    // sTypoAscender
    put_be16(p + 70, i16_of(s.desc));   // sTypoDescender
    put_be16(p + 72, i16_of(s.gap));    // sTypoLineGap
    // Windows clips what passes usWinAscent and usWinDescent.
    put_be16(p + 74, u16_of(std::max(s.ymax, s.asc)));
    put_be16(p + 76, u16_of(std::max(-long(s.ymin), -long(s.desc))));
    put_be32(p + 78, s.symbol ? 0x80000000 : 0xFFFFFFFF);   // ulCodePageRange1
    put_be32(p + 82, s.symbol ? 0 : 0xFFFFFFFF);            // ulCodePageRange2
    return t;
}
