/*
 * Turns a parsed font into text on a stdio stream: a block of header lines, or for one glyph a
 * line of facts and a character picture below it. Both printers only read the structs that
 * bmf_read filled and keep no state between calls. Pixels come through glyph_px, which gives 0
 * outside the ink box, so a picture can reach past the box without bounds checks here.
 */
#include "view/bmf_text.h"
#include <algorithm>
#include <cmath>

namespace
{
// Names and the copyright are shown as stored, minus control characters,
// so a hostile file cannot drive the terminal.
void put_clean(FILE *out, const std::string &s)
{
    for (unsigned char c : s)
        std::fputc(c < 0x20 || c == 0x7F ? '?' : c, out);
}
} // namespace

void print_header(FILE *out, const bmf_font &f)
{
    std::fprintf(out, "family:     ");
    put_clean(out, f.family);
    std::fprintf(out, "\nstyle:      ");
    put_clean(out, f.style);
    std::fprintf(out, "\nsize:       %u\n", f.size);
    std::fprintf(out, "hash slots: %u, %u used\n", f.slots, f.used);
    std::fprintf(out, "glyphs:     %zu", f.glyphs.size());
    // Glyphs are held in code order, so the two ends are the lowest and highest code; an empty
    // vector has no ends to read.
    if (!f.glyphs.empty())
        std::fprintf(out, ", U+%04X to U+%04X", f.glyphs.front().code, f.glyphs.back().code);
    std::fprintf(out,
                 "\nlayout:     header %u bytes, hash table at %u, glyph area at %u (%u bytes)\n",
                 f.hdr_len, f.hdr_len, f.area_off, f.area_len);
    std::fprintf(out, "copyright:  ");
    put_clean(out, f.copyright);
    std::fprintf(out, "\n");
}

void print_glyph(FILE *out, const bmf_glyph &g)
{
    std::fprintf(out, "U+%04X", g.code);
    if (g.code >= 0x20 && g.code < 0x7F)
        std::fprintf(out, " '%c'", g.code);
    if (glyph_blank(g))
        std::fprintf(out, "  no ink");
    else
        std::fprintf(out, "  box x %d..%d y %d..%d (%dx%d)", g.left, g.right, g.top, g.bottom,
                     g.right - g.left + 1, g.bottom - g.top + 1);
    std::fprintf(out, "  advance %g, %g  record at %u, %u bytes\n", g.hadv, g.vadv, g.off, g.len);
    // The picture spans the box, the origin and the advance; y = -1 is the
    // row just above the baseline.
    const int adv = static_cast<int>(std::ceil(g.hadv));
    const int x0 = std::min<int>(0, glyph_blank(g) ? 0 : g.left);
    // With hadv 7.5 the advance rounds up to 8 and the picture reaches column 7, or further if ink
    // does. A blank glyph's inverted box must not count, so 0 stands in for its edge.
    const int x1 = std::max<int>(std::max(adv - 1, 0), glyph_blank(g) ? 0 : g.right);
    const int y0 = std::min<int>(-1, glyph_blank(g) ? -1 : g.top);
    const int y1 = std::max<int>(0, glyph_blank(g) ? 0 : g.bottom);
    for (int y = y0; y <= y1; y++) {
        std::fprintf(out, "%5d ", y);
        for (int x = x0; x <= x1; x++) {
            const bool ink = glyph_px(g, x, y) != 0;
            std::fputc(ink ? '#' : (x == 0 || y == 0) ? '+' : '.', out);
        }
        std::fputc('\n', out);
    }
}
