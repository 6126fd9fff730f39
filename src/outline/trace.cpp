#include "outline/trace.h"

namespace
{
// The four directions an edge runs in, clockwise from up: turning right is +1.
enum dir : uint8_t { d_up, d_right, d_down, d_left };
constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};

struct grid {
    int w, h;               // pixels; corners are (w + 1) x (h + 1)
    std::vector<uint8_t> out; // per corner, a bit per direction of an unused edge leaving it
    size_t at(int x, int y) const { return size_t(y) * size_t(w + 1) + size_t(x); }
};

bool ink(const px_img &im, int x, int y) // y up, from the bottom row
{
    if (x < 0 || y < 0 || x >= im.w || y >= im.h)
        return false;
    const unsigned char b = im.bits[size_t(im.h - 1 - y) * im.row_bytes + size_t(x >> 3)];
    return b >> (7 - (x & 7)) & 1;
}

// Each pixel's sides that face blank, as edges with the pixel on their right.
grid edges(const px_img &im)
{
    grid g{im.w, im.h, std::vector<uint8_t>(size_t(im.w + 1) * size_t(im.h + 1), 0)};
    for (int y = 0; y < im.h; y++)
        for (int x = 0; x < im.w; x++) {
            if (!ink(im, x, y))
                continue;
            if (!ink(im, x - 1, y))
                g.out[g.at(x, y)] |= 1 << d_up;
            if (!ink(im, x, y + 1))
                g.out[g.at(x, y + 1)] |= 1 << d_right;
            if (!ink(im, x + 1, y))
                g.out[g.at(x + 1, y + 1)] |= 1 << d_down;
            if (!ink(im, x, y - 1))
                g.out[g.at(x + 1, y)] |= 1 << d_left;
        }
    return g;
}

// The corners of a loop of unit edges, where its direction changes.
px_contour corners(const std::vector<px_pt> &loop)
{
    px_contour c;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; i++) {
        const px_pt &a = loop[(i + n - 1) % n], &b = loop[i], &d = loop[(i + 1) % n];
        if ((b.x - a.x) != (d.x - b.x) || (b.y - a.y) != (d.y - b.y))
            c.push_back(b);
    }
    return c;
}
} // namespace

std::vector<px_contour> trace_px(const px_img &im)
{
    std::vector<px_contour> out;
    if (im.w <= 0 || im.h <= 0)
        return out;
    grid g = edges(im);
    // Where each corner stands on the walk's path, -1 when it is not on it.
    std::vector<int32_t> on(g.out.size(), -1);
    std::vector<px_pt> path;
    for (int y0 = g.h; y0 >= 0; y0--)
        for (int x0 = 0; x0 <= g.w; x0++) {
            if (!g.out[g.at(x0, y0)])
                continue;
            // Walk unused edges; every corner has as many edges in as out, so
            // the walk ends where it began. Each time it comes back to a
            // corner already on its path, the loop since then is closed off:
            // that loop passes no corner twice.
            path.assign(1, px_pt{x0, y0});
            on[g.at(x0, y0)] = 0;
            px_pt cur{x0, y0};
            for (;;) {
                uint8_t &o = g.out[g.at(cur.x, cur.y)];
                if (!o)
                    break;
                int d = 0;
                while (!(o >> d & 1))
                    d++;
                o = uint8_t(o & ~(1 << d));
                const px_pt nx{cur.x + dx[d], cur.y + dy[d]};
                int32_t &k = on[g.at(nx.x, nx.y)];
                if (k >= 0) {
                    std::vector<px_pt> loop(path.begin() + k, path.end());
                    for (size_t i = size_t(k) + 1; i < path.size(); i++)
                        on[g.at(path[i].x, path[i].y)] = -1;
                    path.resize(size_t(k) + 1);
                    out.push_back(corners(loop));
                } else {
                    k = int32_t(path.size());
                    path.push_back(nx);
                }
                cur = nx;
            }
            on[g.at(x0, y0)] = -1;
        }
    return out;
}
