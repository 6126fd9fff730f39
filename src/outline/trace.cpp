#include "outline/trace.h"

namespace
{
// The four directions an edge runs in.
enum dir : uint8_t { d_up, d_right, d_down, d_left };
constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};

// Per corner of the (w + 1) x (h + 1) grid, a bit for each direction of an
// unused edge leaving it. Each pixel's sides that face blank are edges with
// the pixel on their right.
std::vector<uint8_t> edges(const px_img &im)
{
    const int w = im.w, h = im.h, cw = w + 1;
    // The pixels with a blank border, y up: every neighbour is in range.
    const int pw = w + 2;
    std::vector<uint8_t> px(size_t(pw) * size_t(h + 2), 0);
    for (int r = 0; r < h; r++) {
        const unsigned char *row = im.bits + size_t(r) * im.row_bytes;
        uint8_t *p = &px[size_t(h - r) * size_t(pw) + 1];
        for (int x = 0; x < w; x++)
            p[x] = row[x >> 3] >> (7 - (x & 7)) & 1;
    }
    std::vector<uint8_t> out(size_t(cw) * size_t(h + 1), 0);
    for (int y = 0; y < h; y++) {
        const uint8_t *p = &px[size_t(y + 1) * size_t(pw) + 1];
        for (int x = 0; x < w; x++) {
            if (!p[x])
                continue;
            const size_t c = size_t(y) * size_t(cw) + size_t(x); // the pixel's bottom-left corner
            if (!p[x - 1])
                out[c] |= 1 << d_up;
            if (!p[x + pw])
                out[c + size_t(cw)] |= 1 << d_right;
            if (!p[x + 1])
                out[c + size_t(cw) + 1] |= 1 << d_down;
            if (!p[x - pw])
                out[c + 1] |= 1 << d_left;
        }
    }
    return out;
}

// A corner bit beside the four direction bits: two edges leave it (pixels
// meeting only at this corner), so a walk may come back to it.
constexpr uint8_t saddle = 1 << 4, dirs = 0x0F;

// Appends the loop path[k..] as a contour of its corners. The path holds
// every corner and the walk's start, which may lie on a straight edge.
void put_loop(const std::vector<px_pt> &path, size_t k, px_outline &o)
{
    const size_t n = path.size() - k;
    for (size_t i = 0; i < n; i++) {
        const px_pt &a = path[k + (i + n - 1) % n], &b = path[k + i], &d = path[k + (i + 1) % n];
        if ((b.x - a.x) * (d.y - b.y) != (b.y - a.y) * (d.x - b.x))
            o.pts.push_back(b);
    }
    o.ends.push_back(static_cast<uint32_t>(o.pts.size()));
}
} // namespace

px_outline trace_px(const px_img &im)
{
    px_outline o;
    if (im.w <= 0 || im.h <= 0)
        return o;
    const int cw = im.w + 1;
    std::vector<uint8_t> out = edges(im);
    for (uint8_t &c : out)
        if (c == (1 << d_up | 1 << d_down) || c == (1 << d_left | 1 << d_right))
            c |= saddle;
    // Where the walk's start and each saddle stand on its path, -1 when
    // they are not on it. Any other corner has one edge in and one out: the
    // walk passes it once.
    std::vector<int32_t> on(out.size(), -1);
    std::vector<px_pt> path;
    for (int y0 = im.h; y0 >= 0; y0--)
        for (int x0 = 0; x0 < cw; x0++) {
            const size_t c0 = size_t(y0) * size_t(cw) + size_t(x0);
            if (!(out[c0] & dirs))
                continue;
            // Walk unused edges; every corner has as many edges in as out, so
            // the walk ends where it began. Each time it comes back to a
            // corner already on its path, the loop since then is closed off:
            // that loop passes no corner twice.
            path.assign(1, px_pt{x0, y0});
            on[c0] = 0;
            px_pt cur{x0, y0};
            size_t cc = c0;
            int last = -1;       // the direction the walk came in
            bool put = true;     // cur is on the path already
            while (out[cc] & dirs) {
                int d = 0;
                while (!(out[cc] >> d & 1))
                    d++;
                out[cc] = uint8_t(out[cc] & ~(1 << d));
                if (!put && d != last)
                    path.push_back(cur);
                last = d;
                cur = px_pt{cur.x + dx[d], cur.y + dy[d]};
                cc = size_t(cur.y) * size_t(cw) + size_t(cur.x);
                put = false;
                if (cc != c0 && !(out[cc] & saddle))
                    continue;
                if (on[cc] >= 0) {
                    const size_t k = size_t(on[cc]);
                    put_loop(path, k, o);
                    for (size_t i = k + 1; i < path.size(); i++)
                        on[size_t(path[i].y) * size_t(cw) + size_t(path[i].x)] = -1;
                    path.resize(k + 1);
                } else {
                    on[cc] = int32_t(path.size());
                    path.push_back(cur);
                }
                put = true;
            }
            on[c0] = -1;
        }
    return o;
}
