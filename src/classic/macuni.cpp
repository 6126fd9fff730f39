/*
 * Chooses a family's encoding, adjusts its code map for a single font, and sorts that font's
 * glyphs by character. The order matters: font_codes needs the glyph list and the family's map,
 * and uni_order then takes the map it returns.
 */
#include "classic/macuni.h"
#include <algorithm>
#include <cstdio>
#include <string>

int fam_enc(const fond &f, std::string_view name)
{
    if (name == "Symbol")
        return enc_symbol;
    if (name == "Zapf Dingbats")
        return enc_dingbats;
    return fam_script(f.fam_id);
}

code_map font_codes(const code_map &map, const nfnt &f, const std::vector<nfnt_glyph> &glyphs)
{
    constexpr uint8_t apple_ctl = 0x14, apple_roman = 0xF0;
    constexpr uint32_t apple_logo = 0xF8FF;
    constexpr struct {
        uint8_t code;
        uint32_t uni;
    } inked[] = {{0x11, 0x2318}, {0x12, 0x2713}, {0x13, 0x25C6}};
    // Works on a copy, because the additions depend on this font's glyphs and must not reach the
    // family's other fonts.
    code_map m = map;
    if (map.enc != enc_roman || map.as_is)
        return m;
    // Searched in a pass of its own: glyphs come in code order, so 0x14 is met before 0xF0.
    bool logo = false;
    for (const nfnt_glyph &g : glyphs)
        logo = logo || g.code == apple_roman;
    for (const nfnt_glyph &g : glyphs) {
        for (const auto &k : inked)
            if (g.code == k.code && nfnt_ink(f, g))
                m.uni[k.code] = int32_t(k.uni);
        if (g.code == apple_ctl && !logo)
            m.uni[apple_ctl] = int32_t(apple_logo);
    }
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
        // A negative map value means the code has no character.
        if (u < 0)
            note(none, glyphs[i].code);
        else
            out.push_back({uint32_t(u), int(i)});
    }
    // Glyphs come in code order, so a stable sort keeps the lower code first.
    std::stable_sort(out.begin(), out.end(),
                     [](const uni_glyph &a, const uni_glyph &b) { return a.uni < b.uni; });
    // Compacts in place; k counts the entries kept and never passes i. Values 5, 5, 9 become 5, 9
    // with k = 2, and the second 5 is noted by its code.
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
