/*
 * Draws the glyphs of a bmf font as PNG pictures. write_sheet and write_line first measure how far
 * the chosen glyphs reach with widen, size the canvas from that, and only then paint, guides
 * before ink so that ink covers them. Painting ends in put, which clips, and save hands the
 * finished rows to libpng.
 */
#include "view/bmf_png.h"
#include "bmf_out/bmp2bmf.h"
#include "view/hex_digits.h"
#include <algorithm>
#include <cmath>
#include <png.h>

namespace
{
struct rgb {
    uint8_t r, g, b;
};
constexpr rgb c_grid{200, 200, 200}, c_label{40, 40, 160}, c_base{215, 225, 255},
    c_adv{120, 160, 255}, c_box{220, 60, 60};

// A picture held as rows of RGB bytes; drawing outside it is clipped.
struct canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

// Pictures past this many pixels are refused rather than allocated.
constexpr int64_t max_pixels = int64_t(1) << 26;

bool make_canvas(canvas &c, int64_t w, int64_t h, std::string &err)
{
    // The side limits are tested before the product, so w * h cannot overflow. They also keep the
    // row length c.w * 3 well inside an int.
    if (w < 1 || h < 1 || w > 32767 || h > 1 << 20 || w * h > max_pixels) {
        err = "picture of " + std::to_string(w) + "x" + std::to_string(h) +
              " pixels is too large (try a smaller --scale)";
        return false;
    }
    c.w = int(w), c.h = int(h);
    c.px.assign(size_t(w * h * 3), 255); // white
    return true;
}

void put(canvas &c, int x, int y, rgb v)
{
    if (x < 0 || y < 0 || x >= c.w || y >= c.h)
        return;
    uint8_t *q = &c.px[(size_t(y) * c.w + x) * 3];
    q[0] = v.r, q[1] = v.g, q[2] = v.b;
}

void fill(canvas &c, int x, int y, int w, int h, rgb v)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            put(c, x + i, y + j, v);
}

// Glyph g with its origin at screen (ox, base): glyph row y = 0, the first
// below the baseline, starts at screen row base, and y grows downward on
// screen as in the record, so the glyph stands upright.
void draw_glyph(canvas &c, const bmf_glyph &g, int ox, int base, int s)
{
    for (int y = g.top; y <= g.bottom && !glyph_blank(g); y++)
        for (int x = g.left; x <= g.right; x++) {
            const int v = std::min(glyph_px(g, x, y), rec_ink);
            // Empty pixels are skipped rather than painted white, so the baseline and advance
            // guides show through. Full ink gives 0, black.
            if (!v)
                continue;
            const uint8_t k = static_cast<uint8_t>(255 - v * 255 / rec_ink);
            fill(c, ox + x * s, base + y * s, s, s, rgb{k, k, k});
        }
}

void draw_hex(canvas &c, uint32_t v, int digits, int x, int y, int s)
{
    for (int d = 0; d < digits; d++) {
        // The highest digit comes first: 0x0041 in four digits is shifted by 12, 8, 4 and 0 and
        // gives 0, 0, 4, 1.
        const int n = (v >> (4 * (digits - 1 - d))) & 15;
        for (int r = 0; r < hex_h; r++)
            for (int k = 0; k < hex_w; k++)
                if (hex_digit[n][r] >> (hex_w - 1 - k) & 1)
                    fill(c, x + (d * (hex_w + 1) + k) * s, y + r * s, s, s, c_label);
    }
}

bool save(const canvas &c, const char *path, std::string &err)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(c.w);
    img.height = static_cast<png_uint_32>(c.h);
    img.format = PNG_FORMAT_RGB;
    // The 0 asks for no conversion to 8 bits, which the samples already have. The row stride
    // counts components, three to a pixel.
    if (!png_image_write_to_file(&img, path, 0, c.px.data(), c.w * 3, nullptr)) {
        err = std::string("cannot write ") + path + ": " + img.message;
        return false;
    }
    return true;
}

// How far the glyphs reach: rows above and below the baseline, columns
// left of the origin and right of it (box or advance, whichever is wider).
struct extent {
    // Starting at one row and one column keeps the drawing area from vanishing when no glyph is
    // chosen or all are blank.
    int asc = 1, desc = 0, left = 0, right = 1;
};

void widen(extent &e, const bmf_glyph &g)
{
    // Done before the blank test, so a space still gets its width; rounding up keeps a fractional
    // advance inside.
    e.right = std::max(e.right, static_cast<int>(std::ceil(g.hadv)));
    if (glyph_blank(g))
        return;
    // Rows above the baseline are negative and row 0 lies below it: top -9 and bottom 2 give asc 9
    // and desc 3.
    e.asc = std::max(e.asc, -g.top);
    e.desc = std::max(e.desc, g.bottom + 1);
    e.left = std::max(e.left, -g.left);
    e.right = std::max(e.right, g.right + 1);
}
} // namespace

bool write_sheet(const bmf_font &f, const char *path, const sheet_opts &o, std::string &err)
{
    std::vector<const bmf_glyph *> gs;
    extent e;
    for (const bmf_glyph &g : f.glyphs)
        if (g.code >= o.lo && g.code <= o.hi) {
            gs.push_back(&g);
            widen(e, g);
        }
    int cols = o.cols;
    const int s = o.scale, ls = s >= 2 ? 2 : 1, pad = 2 * ls;
    // Four digits with a gap between them but none after the last.
    const int label_w = (4 * (hex_w + 1) - 1) * ls, label_h = hex_h * ls;
    const int cw = std::max((e.left + e.right) * s, label_w) + 2 * pad + 1;
    // The three pads lie above the label, between label and glyph, and below the glyph; the 1 is
    // the grid line.
    const int ch = label_h + (e.asc + e.desc) * s + 3 * pad + 1;
    const int n = static_cast<int>(gs.size());
    if (cols <= 0)
        cols = n > 1024 ? 64 : 16;
    // No more columns than glyphs, and at least one, so an empty range still gives one blank cell.
    // 20 glyphs at 16 columns take 2 rows.
    cols = std::max(1, std::min(cols, std::max(n, 1)));
    const int rows = std::max(1, (n + cols - 1) / cols);
    canvas c;
    // The extra pixel each way holds the closing grid line. The products are 64-bit so that
    // make_canvas tests the real size.
    if (!make_canvas(c, int64_t(cols) * cw + 1, int64_t(rows) * ch + 1, err))
        return false;
    for (int i = 0; i <= cols; i++)
        fill(c, i * cw, 0, 1, c.h, c_grid);
    for (int j = 0; j <= rows; j++)
        fill(c, 0, j * ch, c.w, 1, c_grid);
    for (int i = 0; i < n; i++) {
        const bmf_glyph &g = *gs[i];
        const int x = (i % cols) * cw + 1, y = (i / cols) * ch + 1;
        draw_hex(c, g.code, 4, x + pad, y + pad, ls);
        const int ox = x + pad + e.left * s, base = y + label_h + 2 * pad + e.asc * s;
        fill(c, x, base, cw - 1, 1, c_base);
        fill(c, ox, base, static_cast<int>(std::lround(g.hadv * s)), 1, c_adv);
        draw_glyph(c, g, ox, base, s);
    }
    return save(c, path, err);
}

bool write_line(const bmf_font &f, const std::vector<uint32_t> &codes, const char *path, int scale,
                std::string &err)
{
    // A missing glyph's box: half an em wide, three quarters high.
    const int box_w = std::max(2, f.size / 2), box_h = std::max(2, f.size * 3 / 4);
    // At size 16 the box is 8 x 12 and the pen moves by 10.
    const int box_adv = box_w + std::max(1, f.size / 8);
    struct item {
        const bmf_glyph *g;
        double pen;
    };
    std::vector<item> items;
    extent e;
    // Room for the box is kept even when every code has its glyph.
    e.asc = box_h;
    double pen = 0;
    for (uint32_t cp : codes) {
        // Tested before the cast, which would otherwise show U+10041 as U+0041.
        const bmf_glyph *g = cp <= 0xFFFF ? bmf_find(f, static_cast<uint16_t>(cp)) : nullptr;
        items.push_back({g, pen});
        if (g) {
            widen(e, *g);
            pen += g->hadv;
        } else {
            pen += box_adv;
        }
    }
    const int s = scale, m = 2 * s;
    canvas c;
    if (!make_canvas(c, int64_t(std::ceil((pen + e.left) * s)) + 2 * m + s,
                     int64_t(e.asc + e.desc) * s + 2 * m, err))
        return false;
    const int base = m + e.asc * s, x0 = m + e.left * s;
    fill(c, 0, base, c.w, 1, c_base);
    for (const item &it : items) {
        // The pen stays fractional and is rounded once per glyph at screen scale, so errors do not
        // add up along the line: pen 10.5 at scale 3 lands on 32.
        const int ox = x0 + static_cast<int>(std::lround(it.pen * s));
        if (it.g) {
            draw_glyph(c, *it.g, ox, base, s);
            continue;
        }
        // The box stands on the baseline, set in from the pen by one glyph pixel.
        const int bx = ox + s, by = base - box_h * s, bw = (box_w - 1) * s, bh = box_h * s;
        fill(c, bx, by, bw, 1, c_box);
        fill(c, bx, by + bh - 1, bw, 1, c_box);
        fill(c, bx, by, 1, bh, c_box);
        fill(c, bx + bw - 1, by, 1, bh, c_box);
    }
    return save(c, path, err);
}
