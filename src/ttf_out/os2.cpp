#include "ttf_out/os2.h"
#include <cstring>
#include "platform/byteord.h"

void make_os2(unsigned char *p)
{
    std::memset(p, 0, os2_len);
    put_be16(p + 0, 1);        // version
    put_be16(p + 2, 500);      // xAvgCharWidth
    put_be16(p + 4, 500);      // usWeightClass: medium
    put_be16(p + 6, 5);        // usWidthClass: medium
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
    put_be16(p + 62, 0);       // fsSelection
    put_be16(p + 64, 1);       // usFirstCharIndex
    put_be16(p + 66, 0xFFFE);  // usLastCharIndex
    put_be16(p + 68, 860);     // sTypoAscender
    put_be16(p + 70, static_cast<uint16_t>(-140));   // sTypoDescender
    put_be16(p + 72, 0);       // sTypoLineGap
    put_be16(p + 74, 860);     // usWinAscent
    put_be16(p + 76, 140);     // usWinDescent
    put_be32(p + 78, 0xFFFFFFFF);   // ulCodePageRange1
    put_be32(p + 82, 0xFFFFFFFF);   // ulCodePageRange2
}
