// The tracer against the nonzero rule: every pixel's winding is -1 under ink
// (clockwise outer contours) and 0 elsewhere, only corners are points, and
// no contour passes a corner twice.
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "outline/trace.h"

namespace
{
// Pictures as rows of '#' and '.', top row first.
struct pic {
    std::vector<unsigned char> bits;
    px_img im;
};

pic make(const std::vector<std::string> &rows)
{
    pic p;
    const int w = rows.empty() ? 0 : int(rows[0].size()), h = int(rows.size());
    const uint32_t rb = uint32_t(w + 7) / 8;
    p.bits.assign(size_t(rb) * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (rows[size_t(y)][size_t(x)] == '#')
                p.bits[size_t(y) * rb + size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    p.im = px_img{p.bits.data(), rb, w, h};
    return p;
}

bool ink_at(const std::vector<std::string> &rows, int x, int y) // y up
{
    return rows[rows.size() - 1 - size_t(y)][size_t(x)] == '#';
}

// The winding of the contours round the centre of pixel (x, y).
int winding(const std::vector<std::vector<px_pt>> &cs, int x, int y)
{
    int w = 0;
    for (const std::vector<px_pt> &c : cs)
        for (size_t i = 0; i < c.size(); i++) {
            const px_pt a = c[i], b = c[(i + 1) % c.size()];
            if (a.x == b.x && a.x > x && std::min(a.y, b.y) <= y && std::max(a.y, b.y) > y)
                w += b.y > a.y ? 1 : -1;
        }
    return w;
}

void check(const std::vector<std::string> &rows, size_t want_contours)
{
    const pic p = make(rows);
    const px_outline o = trace_px(p.im);
    std::vector<std::vector<px_pt>> cs;
    for (size_t i = 0; i < o.ends.size(); i++)
        cs.emplace_back(o.pts.begin() + (i ? o.ends[i - 1] : 0), o.pts.begin() + o.ends[i]);
    if (want_contours != size_t(-1)) {
        EXPECT_EQ(cs.size(), want_contours);
    }
    for (const std::vector<px_pt> &c : cs) {
        ASSERT_GE(c.size(), 4u);
        std::set<std::pair<int, int>> seen;
        for (size_t i = 0; i < c.size(); i++) {
            const px_pt a = c[(i + c.size() - 1) % c.size()], b = c[i], d = c[(i + 1) % c.size()];
            EXPECT_TRUE(seen.insert({b.x, b.y}).second) << "a contour passes a corner twice";
            EXPECT_NE((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x), 0)
                << "a point on a straight edge";
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << "an edge off the grid";
        }
    }
    for (int y = 0; y < p.im.h; y++)
        for (int x = 0; x < p.im.w; x++)
            EXPECT_EQ(winding(cs, x, y), ink_at(rows, x, y) ? -1 : 0) << "pixel " << x << "," << y;
}
} // namespace

TEST(trace, shapes)
{
    struct tcase {
        const char *what;
        std::vector<std::string> rows;
        size_t contours;
    };
    const std::vector<tcase> cases = {
        {"one pixel", {"#"}, 1},
        {"a run is one edge", {"###"}, 1},
        {"blank", {"...", "..."}, 0},
        {"pixels meeting at a corner", {"#.", ".#"}, 2},
        {"the other diagonal", {".#", "#."}, 2},
        {"a ring and its hole", {"###", "#.#", "###"}, 2},
        // The hole meets the outside at a corner: outer and hole apart.
        {"a hole open at a corner", {".##", "#.#", "###"}, 2},
        {"an island in a hole", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 3},
        {"a checkerboard", {"#.#.", ".#.#", "#.#.", ".#.#"}, 8},
        {"a letter", {".###.", "#...#", "#####", "#...#", "#...#"}, 2},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        check(c.rows, c.contours);
    }
}

TEST(trace, random_pictures)
{
    std::mt19937 rng(34);
    for (int n = 0; n < 300; n++) {
        const int w = 1 + int(rng() % 19), h = 1 + int(rng() % 13);
        const unsigned dens = 1 + rng() % 3;
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        for (std::string &r : rows)
            for (char &ch : r)
                ch = rng() % 4 < dens ? '#' : '.';
        SCOPED_TRACE(n);
        check(rows, size_t(-1));
        if (HasFailure())
            return;
    }
}
