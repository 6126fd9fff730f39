// Pictures: glyphs upright and unmirrored, placed by their advances on one
// baseline, a missing code drawn as a box.
#include "view/bmf_png.h"
#include "view_kit.h"
#include <gtest/gtest.h>
#include <png.h>

namespace
{
// An L (stem left, foot at the bottom) standing on the baseline, and a
// glyph reaching two rows below it.
const glyph_img g_l = img_of({"#..", "#..", "#..", "###"}, 1, 4, 5, 8);
const glyph_img g_m = img_of({"##", "##", "#.", "#."}, 0, 2, 5, 8);

struct picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // RGB
    const uint8_t *at(int x, int y) const { return &px[(size_t(y) * w + x) * 3]; }
};

bool load_png(const std::string &path, picture &p)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    img.format = PNG_FORMAT_RGB;
    p.w = int(img.width), p.h = int(img.height);
    p.px.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, p.px.data(), 0, nullptr) != 0;
}

px_set black(const picture &p)
{
    px_set s;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (p.at(x, y)[0] < 64 && p.at(x, y)[1] < 64 && p.at(x, y)[2] < 64)
                s.insert({x, y});
    return s;
}

// Ink of img at pen position pen, scaled, with the origin at (ox, base).
void add_ink(px_set &s, const glyph_img &img, int pen, int ox, int base, int k)
{
    for (auto [x, y] : src_ink(img, img))
        for (int dy = 0; dy < k; dy++)
            for (int dx = 0; dx < k; dx++)
                s.insert({ox + k * (pen + x) + dx, base + k * y + dy});
}

bool load_font(const scratch &s, const bytes &cmap, std::vector<unsigned char> &buf, bmf_font &f)
{
    write_file(s / "in.mac", font_of(cmap, {{8, {{1, 7, 3, 4, {g_l, g_m}}}}}));
    std::string err;
    return run_gw({"-be", "in.mac", "out"}, s.dir).last() == "complete" &&
           read_bmf(s / "out_8", buf, f, err);
}

TEST(bmf_png, line_sets_glyphs_upright_on_one_baseline)
{
    scratch s;
    std::vector<unsigned char> buf;
    bmf_font f;
    ASSERT_TRUE(load_font(s, cmap_run(0x4C, 0x4D, 3), buf, f));
    for (int k : {1, 3}) {
        SCOPED_TRACE("scale " + std::to_string(k));
        std::string err;
        ASSERT_TRUE(write_line(f, {'L', 'M', 'L', '?'}, (s / "line.png").c_str(), k, err)) << err;
        picture p;
        ASSERT_TRUE(load_png(s / "line.png", p));
        const px_set got = black(p);
        ASSERT_FALSE(got.empty());
        // The L's stem is the leftmost ink, its top the highest.
        const int ox = got.begin()->first - k * 1,
                  base = std::min_element(got.begin(), got.end(),
                                          [](auto a, auto b) { return a.second < b.second; })
                             ->second +
                         k * 4;
        px_set want;
        add_ink(want, g_l, 0, ox, base, k);
        add_ink(want, g_m, 5, ox, base, k);
        add_ink(want, g_l, 10, ox, base, k);
        EXPECT_EQ(got, want);
        // The missing '?' is a red box behind the last glyph.
        bool box = false;
        for (int x = ox + k * 15; x < p.w && !box; x++)
            for (int y = 0; y < p.h && !box; y++)
                box = p.at(x, y)[0] > 150 && p.at(x, y)[1] < 100;
        EXPECT_TRUE(box);
    }
}

TEST(bmf_png, sheet_shows_each_glyph_upright_with_a_label)
{
    scratch s;
    std::vector<unsigned char> buf;
    bmf_font f;
    ASSERT_TRUE(load_font(s, cmap_run(0x4C, 0x4D, 3), buf, f));
    sheet_opts o;
    o.lo = o.hi = 'L'; // the M is left out
    std::string err;
    ASSERT_TRUE(write_sheet(f, (s / "sheet.png").c_str(), o, err)) << err;
    picture p;
    ASSERT_TRUE(load_png(s / "sheet.png", p));
    const px_set got = black(p);
    ASSERT_FALSE(got.empty());
    px_set want;
    add_ink(want, g_l, 0, got.begin()->first - 2, got.begin()->second + 8, 2);
    EXPECT_EQ(got, want);
    int label = 0;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            label += p.at(x, y)[2] > 120 && p.at(x, y)[0] < 80;
    EXPECT_GT(label, 0);
}
} // namespace
