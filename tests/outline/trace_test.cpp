// The tracer against the nonzero rule: every pixel's winding is -1 under ink
// (clockwise outer contours) and 0 elsewhere, only corners are points, and
// no contour passes a corner twice.
#include <gtest/gtest.h>
#include <cstdint>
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
    // Points into bits, so it is good only while this pic's vector lives and keeps its buffer; a
    // copied pic would still point at the original's bits.
    px_img im;
};

pic make(const std::vector<std::string> &rows)
{
    pic p;
    const int w = rows.empty() ? 0 : int(rows[0].size()), h = int(rows.size());
    // Rows are padded to whole bytes: a width of 9 takes 2. Within a byte the leftmost pixel is
    // the highest bit.
    const uint32_t rb = uint32_t(w + 7) / 8;
    p.bits.assign(size_t(rb) * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (rows[size_t(y)][size_t(x)] == '#')
                p.bits[size_t(y) * rb + size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    p.im = px_img{p.bits.data(), rb, w, h};
    return p;
}

// The rows run top first, so y = 0 reads the last one.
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
            // Casts a ray to the right from the pixel's centre, which only vertical edges can
            // cross. The half-open range counts an edge from y to y + 1 for pixel y alone. For a
            // single pixel at (0, 0) the left edge, at x = 0, is passed over and the right one,
            // going down at x = 1, gives -1.
            if (a.x == b.x && a.x > x && std::min(a.y, b.y) <= y && std::max(a.y, b.y) > y)
                w += b.y > a.y ? 1 : -1;
        }
    return w;
}

// A want_contours of size_t(-1) leaves the count unchecked, for pictures where it isn't known
// beforehand.
void check(const std::vector<std::string> &rows, size_t want_contours)
{
    const pic p = make(rows);
    const px_outline o = trace_px(p.im);
    std::vector<std::vector<px_pt>> cs;
    // ends[i] is one past contour i's last point, so each contour starts where the one before it
    // ended.
    for (size_t i = 0; i < o.ends.size(); i++)
        cs.emplace_back(o.pts.begin() + (i ? o.ends[i - 1] : 0), o.pts.begin() + o.ends[i]);
    if (want_contours != size_t(-1)) {
        EXPECT_EQ(cs.size(), want_contours);
    }
    for (const std::vector<px_pt> &c : cs) {
        // A closed contour on the grid needs at least four corners. The assert leaves check()
        // before the neighbour lookups below.
        ASSERT_GE(c.size(), 4u);
        std::set<std::pair<int, int>> seen;
        for (size_t i = 0; i < c.size(); i++) {
            const px_pt a = c[(i + c.size() - 1) % c.size()], b = c[i], d = c[(i + 1) % c.size()];
            EXPECT_TRUE(seen.insert({b.x, b.y}).second) << "a contour passes a corner twice";
            // The cross product of the edges into and out of b is 0 when the path runs straight on
            // or doubles back.
            EXPECT_NE((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x), 0)
                << "a point on a straight edge";
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << "an edge off the grid";
        }
    }
    for (int y = 0; y < p.im.h; y++)
        for (int x = 0; x < p.im.w; x++)
            EXPECT_EQ(winding(cs, x, y), ink_at(rows, x, y) ? -1 : 0) << "pixel " << x << "," << y;
}

// The plain walk the tracer's index stands in for: every corner's edges in
// a byte, walked one edge at a time, start and saddles looked up in a
// per-corner array. The tracer must give the same contours, point for
// point and in the same order.
px_outline plain_trace(const px_img &im)
{
    px_outline o;
    if (im.w <= 0 || im.h <= 0)
        return o;
    // Corners outnumber pixels by one each way, hence cw here and h + 1 rows in out.
    const int w = im.w, h = im.h, cw = w + 1;
    auto ink = [&](int x, int y) { // y up; blank outside
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        return (im.bits[size_t(h - 1 - y) * im.row_bytes + size_t(x / 8)] >> (7 - x % 8) & 1) != 0;
    };
    // Direction d has the bit 1 << d and the step dx[d], dy[d], so the two orders must match: down
    // is 4, d = 2, step (0, -1).
    enum { up = 1, right = 2, down = 4, left = 8, saddle = 16 };
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    std::vector<uint8_t> out(size_t(cw) * size_t(h + 1), 0);
    auto at = [&](int x, int y) -> uint8_t & { return out[size_t(y) * size_t(cw) + size_t(x)]; };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!ink(x, y))
                continue;
            // Each side of an ink pixel that faces blank becomes an edge, stored at the corner it
            // leaves from and directed with the ink on its right. A side between two ink pixels
            // gets none.
            if (!ink(x - 1, y))
                at(x, y) |= up;
            if (!ink(x, y + 1))
                at(x, y + 1) |= right;
            if (!ink(x + 1, y))
                at(x + 1, y + 1) |= down;
            if (!ink(x, y - 1))
                at(x + 1, y) |= left;
        }
    // Two opposite edges leave a corner only where two ink pixels touch diagonally. The mark is
    // set beforehand because the walk clears edge bits and would lose the pattern.
    for (uint8_t &c : out)
        if (c == (up | down) || c == (left | right))
            c |= saddle;
    // For the start and the saddles on the current path, their index in path; -1 for the rest.
    std::vector<int> on(out.size(), -1);
    std::vector<px_pt> path;
    // Emits path from index k to its end as one closed contour, dropping points where the
    // direction doesn't change.
    auto put_loop = [&](size_t k) {
        const size_t n = path.size() - k;
        for (size_t i = 0; i < n; i++) {
            const px_pt a = path[k + (i + n - 1) % n], b = path[k + i], d = path[k + (i + 1) % n];
            if ((b.x - a.x) * (d.y - b.y) != (b.y - a.y) * (d.x - b.x))
                o.pts.push_back(b);
        }
        o.ends.push_back(uint32_t(o.pts.size()));
    };
    // Starts are sought from the top row down, left to right, which settles the order of the
    // contours and their first points.
    for (int y0 = h; y0 >= 0; y0--)
        for (int x0 = 0; x0 < cw; x0++) {
            if (!(at(x0, y0) & 15))
                continue;
            path.assign(1, px_pt{x0, y0});
            on[size_t(y0) * size_t(cw) + size_t(x0)] = 0;
            px_pt cur{x0, y0};
            int last = -1;
            bool put = true;
            // As many edges enter a corner as leave it, so the walk can run out of edges only back
            // at its start.
            while (at(cur.x, cur.y) & 15) {
                int d = 0;
                // The lowest bit wins, so a saddle is left by up before down and by right before
                // left.
                while (!(at(cur.x, cur.y) >> d & 1))
                    d++;
                // Taking the edge away as it is walked keeps it from being used twice and lets the
                // walk end.
                at(cur.x, cur.y) = uint8_t(at(cur.x, cur.y) & ~(1 << d));
                // put says cur is already on the path, as the start and saddles are; other corners
                // are added only where the walk turns.
                if (!put && d != last)
                    path.push_back(cur);
                last = d;
                cur = px_pt{cur.x + dx[d], cur.y + dy[d]};
                put = false;
                if (!(cur.x == x0 && cur.y == y0) && !(at(cur.x, cur.y) & saddle))
                    continue;
                int &here = on[size_t(cur.y) * size_t(cw) + size_t(cur.x)];
                // Back at a corner on the path, the part since then is a finished loop. For "#."
                // over ".#" the walk goes (0,2), (1,2), then the saddle (1,1) at index 2. It
                // rounds the lower pixel, returns to (1,1) and emits that contour first, then goes
                // on from (1,1) to close the upper one.
                if (here >= 0) {
                    const size_t k = size_t(here);
                    put_loop(k);
                    // The loop's saddles leave the path, so their entries go too; corner k stays,
                    // as the walk continues from it.
                    for (size_t i = k + 1; i < path.size(); i++)
                        on[size_t(path[i].y) * size_t(cw) + size_t(path[i].x)] = -1;
                    path.resize(k + 1);
                } else {
                    here = int(path.size());
                    path.push_back(cur);
                }
                put = true;
            }
            // The clearing above begins past k, so it never reaches the start at index 0.
            on[size_t(y0) * size_t(cw) + size_t(x0)] = -1;
        }
    return o;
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
    // The fixed seed gives the same pictures on each run, so a traced n can be reproduced.
    std::mt19937 rng(34);
    for (int n = 0; n < 300; n++) {
        const int w = 1 + int(rng() % 19), h = 1 + int(rng() % 13);
        // 1 to 3 out of 4, so about a quarter to three quarters of the pixels are ink.
        const unsigned dens = 1 + rng() % 3;
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        for (std::string &r : rows)
            for (char &ch : r)
                ch = rng() % 4 < dens ? '#' : '.';
        SCOPED_TRACE(n);
        check(rows, size_t(-1));
        // A failed assert returns only from check(); this stops at the first bad picture.
        if (HasFailure())
            return;
    }
}

// Pictures of one to three words a row and a column, traced one after
// another with the same scratch, against the plain walk.
TEST(trace, same_as_plain_walk)
{
    std::mt19937 rng(3434);
    // Shared by all rounds, so anything left over from a larger picture would show up in a smaller
    // one.
    trace_scratch sc;
    px_outline o;
    for (int n = 0; n < 400; n++) {
        // Every fourth picture may be up to 150 wide and every fifth up to 140 high; the others
        // stay within 40 and 30.
        const int w = 1 + int(rng() % (n % 4 ? 40 : 150)), h = 1 + int(rng() % (n % 5 ? 30 : 140));
        const unsigned dens = 1 + rng() % 3;
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        for (std::string &r : rows)
            for (char &ch : r)
                ch = rng() % 4 < dens ? '#' : '.';
        // The bits past the width are then set: at width 13, 0xFF >> 5 sets the last three bits of
        // each row's second byte.
        pic p = make(rows);
        // Padding bits past the width carry no ink.
        if (w % 8)
            for (int y = 0; y < h; y++)
                p.bits[size_t(y) * p.im.row_bytes + size_t(w / 8)] |= static_cast<unsigned char>(0xFF >> (w % 8));
        trace_px(p.im, sc, o);
        // Traced from a fresh copy without the padding bits; the temporary pic lives until the
        // call is done.
        const px_outline want = plain_trace(make(rows).im);
        SCOPED_TRACE(n);
        ASSERT_EQ(o.ends, want.ends);
        // Equal sizes come first, so that the loop below can index both lists.
        ASSERT_EQ(o.pts.size(), want.pts.size());
        for (size_t i = 0; i < o.pts.size(); i++) {
            ASSERT_EQ(o.pts[i].x, want.pts[i].x) << "point " << i;
            ASSERT_EQ(o.pts[i].y, want.pts[i].y) << "point " << i;
        }
    }
}
