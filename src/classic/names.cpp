/*
 * Builds the family and style strings and the output path of a strike; the path reuses the style
 * string, so both spell a style alike.
 */
#include "classic/names.h"
#include <algorithm>
#include "platform/mac_roman.h"

namespace
{
// The QuickDraw style bits, from bit 0 up.
constexpr const char *style_words[] = {"Bold",   "Italic",    "Underline", "Outline",
                                       "Shadow", "Condensed", "Extended"};
constexpr int style_bits = sizeof style_words / sizeof style_words[0];
} // namespace

std::string fam_name(std::string_view res_name)
{
    constexpr size_t name_max = 255;
    std::string u = mac_roman_text(res_name.substr(0, res_name.find('\0')));
    size_t k = std::min(u.size(), name_max);
    // UTF-8 continuation bytes are 10xxxxxx. If a three-byte character starts at byte 254, the cut
    // moves from 255 back to 254 and drops it whole.
    while (k < u.size() && k > 0 && (static_cast<unsigned char>(u[k]) & 0xC0) == 0x80)
        k--;   // not inside a character
    u.resize(k);
    return u;
}

std::string style_name(uint16_t style)
{
    std::string s;
    for (int b = 0; b < style_bits; b++)
        if (style >> b & 1) {
            if (!s.empty())
                s += ' ';
            s += style_words[b];
        }
    return s.empty() ? "Regular" : s;
}

std::string strike_path(std::string_view ofn, int size, uint16_t style)
{
    std::string p(ofn);
    p += '_';
    p += std::to_string(size);
    // Only the seven spelled bits count: style 0x80 at size 12 gives out_12, the same path as the
    // plain style.
    if (style & ((1u << style_bits) - 1)) {
        p += '_';
        for (char c : style_name(style))
            if (c != ' ')
                p += c;
    }
    return p;
}
