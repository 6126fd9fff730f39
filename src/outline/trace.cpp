#include "outline/trace.h"
#include <algorithm>
#include <array>
#include <bit>

namespace
{
// The four directions an edge runs in.
enum dir : uint8_t { d_up, d_right, d_down, d_left };
constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};

// A byte's bits in the other order: images hold the leftmost pixel in the
// top bit, the rows here in the bottom one.
constexpr std::array<uint8_t, 256> rev8 = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; b++)
        for (int i = 0; i < 8; i++)
            if (b >> i & 1)
                t[size_t(b)] = static_cast<uint8_t>(t[size_t(b)] | 0x80 >> i);
    return t;
}();

// Word i of a row moved one corner to the right: bit x holds what x - 1 held.
uint64_t shl1(const uint64_t *row, size_t i)
{
    return row[i] << 1 | (i ? row[i - 1] >> 63 : 0);
}

// The pixels as rows of words, y up, with a blank row below and above.
void load_px(const px_img &im, trace_scratch &s)
{
    const size_t nw = s.nw, used = std::min<size_t>(im.row_bytes, (size_t(im.w) + 7) / 8);
    s.px.assign(size_t(im.h + 2) * nw, 0);
    for (int r = 0; r < im.h; r++) {
        const unsigned char *row = im.bits + size_t(r) * im.row_bytes;
        uint64_t *p = &s.px[size_t(im.h - r) * nw];
        for (size_t j = 0; j < used; j++)
            p[j / 8] |= uint64_t(rev8[row[j]]) << (8 * (j % 8));
        // The bits past w are padding, whatever they hold.
        const size_t end = size_t(im.w);
        if (end % 64)
            p[end / 64] &= (uint64_t(1) << (end % 64)) - 1;
    }
}

// Each pixel's sides that face blank are edges with the pixel on their
// right. At corner row y the pixels above are row y and below row y - 1; a
// corner's edge leaves it upward when the pixel up-right is ink and the one
// up-left blank, and so on round. The walk stops at the corners an edge
// leaves but does not pass straight through, in the way it goes out: a
// corner goes on up, say, when the two pixels below it are as the two
// above.
void corners(const px_img &im, trace_scratch &s)
{
    const size_t nw = s.nw, n = size_t(im.h + 1) * nw;
    for (std::vector<uint64_t> &e : s.edge)
        e.resize(n);
    s.saddle.resize(n);
    s.stop.resize(n);
    for (size_t y = 0; y <= size_t(im.h); y++) {
        const uint64_t *above = &s.px[(y + 1) * nw], *below = &s.px[y * nw];
        for (size_t i = 0; i < nw; i++) {
            // Each pixel row, and the same moved one corner right: at bit x,
            // a is the pixel up-right of corner x and as the one up-left.
            const uint64_t a = above[i], b = below[i], as = shl1(above, i), bs = shl1(below, i);
            const uint64_t up = a & ~as, right = b & ~a, down = bs & ~b, left = as & ~bs;
            const uint64_t straight =
                (up & b & ~bs) | (right & bs & ~as) | (down & as & ~a) | (left & a & ~b);
            const size_t c = y * nw + i;
            s.edge[d_up][c] = up;
            s.edge[d_right][c] = right;
            s.edge[d_down][c] = down;
            s.edge[d_left][c] = left;
            s.saddle[c] = (up & down) | (left & right);
            s.stop[c] = (up | right | down | left) & ~straight;
        }
    }
}

// The first bit set after i in a line of n words, and the last before it;
// one always is, as a run ends at a turn (the line's ends otherwise, which
// keeps a broken invariant in bounds).
int next_bit(const uint64_t *line, size_t n, int i)
{
    const size_t j = size_t(i) + 1;
    size_t k = j / 64;
    if (k >= n)
        return i;
    uint64_t m = line[k] & (~uint64_t(0) << (j % 64));
    while (!m && k + 1 < n)
        m = line[++k];
    return m ? int(64 * k) + std::countr_zero(m) : int(64 * n - 1);
}

int prev_bit(const uint64_t *line, int i)
{
    if (i <= 0)
        return 0;
    const size_t j = size_t(i) - 1;
    size_t k = j / 64;
    uint64_t m = line[k] & (~uint64_t(0) >> (63 - j % 64));
    while (!m && k > 0)
        m = line[--k];
    return m ? int(64 * k) + 63 - std::countl_zero(m) : 0;
}

// Where the run from p in d ends: the next corner the walk stops at. A
// row's is one bit search; a column's steps from row to row.
px_pt run_end(const trace_scratch &s, px_pt p, int d)
{
    const size_t nw = s.nw, c = size_t(p.y) * nw + size_t(p.x) / 64;
    const uint64_t bit = uint64_t(1) << (p.x % 64), *stop = s.stop.data();
    switch (d) {
    case d_up: {
        int y = p.y + 1;
        for (size_t k = c + nw; !(stop[k] & bit) && k + nw < s.stop.size(); k += nw)
            y++;
        return {p.x, y};
    }
    case d_right:
        return {next_bit(stop + size_t(p.y) * nw, nw, p.x), p.y};
    case d_down: {
        int y = p.y - 1;
        for (size_t k = c - nw; !(stop[k] & bit) && k >= nw; k -= nw)
            y--;
        return {p.x, y};
    }
    default:
        return {prev_bit(stop + size_t(p.y) * nw, p.x), p.y};
    }
}

// Appends the loop path[k..] as a contour. Each of its corners is a turn:
// the walk stops only at turns, at saddles (where every way in meets a way
// out at right angles) and at its start (the first corner in scan order an
// edge leaves: the edge goes right or down, the one coming in arrives from
// the right or from below).
void put_loop(const std::vector<px_pt> &path, size_t k, px_outline &o)
{
    o.pts.insert(o.pts.end(), path.begin() + ptrdiff_t(k), path.end());
    o.ends.push_back(static_cast<uint32_t>(o.pts.size()));
}

// Walks unused edges from (x0, y0), a run at a time; every corner has as
// many edges in as out, so the walk ends where it began. Each time it comes
// back to a corner already on its path, the loop since then is closed off:
// that loop passes no corner twice. Only saddles and the start can be met
// again (any other corner has one edge in and one out), so only they are
// looked up in on.
void walk(trace_scratch &s, int x0, int y0, px_outline &o)
{
    // Plain pointers: the stores to the edges could be to the vectors'
    // innards, as far as the compiler knows, and it would read them again.
    uint64_t *const edge[4] = {s.edge[0].data(), s.edge[1].data(), s.edge[2].data(), s.edge[3].data()};
    const uint64_t *const saddle = s.saddle.data();
    const size_t nw = s.nw;
    s.path.assign(1, px_pt{x0, y0});
    s.on.assign(1, {px_pt{x0, y0}, 0});
    px_pt cur{x0, y0};
    for (;;) {
        size_t c = size_t(cur.y) * nw + size_t(cur.x) / 64;
        uint64_t bit = uint64_t(1) << (cur.x % 64);
        int d = d_up;
        while (d <= d_left && !(edge[d][c] & bit))
            d++;
        if (d > d_left)
            return;
        edge[d][c] &= ~bit;
        cur = run_end(s, cur, d);
        c = size_t(cur.y) * nw + size_t(cur.x) / 64;
        bit = uint64_t(1) << (cur.x % 64);
        if (!(cur.x == x0 && cur.y == y0) && !(saddle[c] & bit)) {
            s.path.push_back(cur);
            continue;
        }
        size_t j = s.on.size();
        while (j > 0 && !(s.on[j - 1].first.x == cur.x && s.on[j - 1].first.y == cur.y))
            j--;
        if (j > 0) {
            const size_t k = s.on[j - 1].second;
            put_loop(s.path, k, o);
            s.on.resize(j);
            s.path.resize(k + 1);
        } else {
            s.on.push_back({cur, s.path.size()});
            s.path.push_back(cur);
        }
    }
}
} // namespace

void trace_px(const px_img &im, trace_scratch &s, px_outline &o)
{
    o.pts.clear();
    o.ends.clear();
    if (im.w <= 0 || im.h <= 0)
        return;
    s.nw = size_t(im.w) / 64 + 1; // corners 0 .. w
    load_px(im, s);
    corners(im, s);
    // Top row first, left to right, from each corner an edge still leaves
    // (a straight pass is never first: see put_loop).
    for (int y0 = im.h; y0 >= 0; y0--)
        for (size_t i = 0; i < s.nw; i++)
            for (;;) {
                const size_t c = size_t(y0) * s.nw + i;
                const uint64_t any =
                    (s.edge[d_up][c] | s.edge[d_right][c] | s.edge[d_down][c] | s.edge[d_left][c]) & s.stop[c];
                if (!any)
                    break;
                walk(s, int(64 * i) + std::countr_zero(any), y0, o);
            }
}

px_outline trace_px(const px_img &im)
{
    trace_scratch s;
    px_outline o;
    trace_px(im, s, o);
    return o;
}
