#include "outline/glyf.h"
#include <algorithm>
#include <cstring>
#include "platform/byteord.h"

namespace
{
// Simple-glyph flags.
constexpr uint8_t on_curve = 0x01, x_short = 0x02, y_short = 0x04, x_same = 0x10, y_same = 0x20;

// A delta's form: none (zero), one byte positive, one byte negative (up
// to 255 either way), or two; its flag bits and its length by form.
enum : int { f_zero, f_pos, f_neg, f_long };
constexpr uint8_t x_flag[4] = {x_same, x_short | x_same, x_short, 0};
constexpr uint8_t y_flag[4] = {y_same, y_short | y_same, y_short, 0};
constexpr int form_len[4] = {0, 1, 1, 2};

int delta_form(int d)
{
    return d == 0 ? f_zero : d > 255 || d < -255 ? f_long : d > 0 ? f_pos : f_neg;
}

// Writes a delta in its form and returns the end. Both bytes are always
// stored (room for them is made) and the pointer moves by the form's
// length, so that writing takes no branch on the form.
unsigned char *put_delta(unsigned char *p, int d, int form)
{
    p[0] = static_cast<unsigned char>(form == f_long ? uint16_t(d) >> 8 : d > 0 ? d : -d);
    p[1] = static_cast<unsigned char>(d);
    return p + form_len[form];
}
} // namespace

bool add_glyph(glyf_tbl &t, const px_outline &o, glyf_box &box)
{
    if (t.offs.empty())
        t.offs.push_back(0);
    box = glyf_box{};
    const std::vector<px_pt> &ps = o.pts;
    if (ps.size() > glyf_pts_max)
        return false;
    if (o.ends.empty()) {
        t.offs.push_back(static_cast<uint32_t>(t.glyf.size()));
        return true;
    }
    // The header, endPtsOfContours, instructionLength, the flags, then the
    // x and the y deltas, each from the point before. One pass over the
    // points writes the flags, the x deltas into room for their longest
    // form and the y deltas into room after that; the y deltas then move
    // down onto the end of the x ones.
    const size_t n = ps.size(), head = 10 + 2 * o.ends.size() + 2;
    std::vector<unsigned char> &g = t.glyf;
    const size_t at = g.size();
    g.resize(at + head + 5 * n + 1);
    unsigned char *const h = &g[at], *const flags = h + head, *const ys = flags + 3 * n;
    unsigned char *xe = flags + n, *ye = ys;
    // Through a plain pointer: the byte stores could touch any vector's
    // innards, as far as the compiler knows.
    const px_pt *q = ps.data();
    glyf_box b{q[0].x, q[0].y, q[0].x, q[0].y};
    px_pt l{};
    for (size_t i = 0; i < n; i++) {
        const int dx = q[i].x - l.x, dy = q[i].y - l.y;
        const int cx = delta_form(dx), cy = delta_form(dy);
        flags[i] = static_cast<unsigned char>(on_curve | x_flag[cx] | y_flag[cy]);
        xe = put_delta(xe, dx, cx);
        ye = put_delta(ye, dy, cy);
        l = q[i];
        b.xmin = std::min(b.xmin, l.x);
        b.ymin = std::min(b.ymin, l.y);
        b.xmax = std::max(b.xmax, l.x);
        b.ymax = std::max(b.ymax, l.y);
    }
    std::memmove(xe, ys, size_t(ye - ys));
    const size_t end = size_t(xe - g.data()) + size_t(ye - ys);
    box = b;
    put_be16(h, static_cast<uint16_t>(o.ends.size()));
    put_be16(h + 2, static_cast<uint16_t>(b.xmin));
    put_be16(h + 4, static_cast<uint16_t>(b.ymin));
    put_be16(h + 6, static_cast<uint16_t>(b.xmax));
    put_be16(h + 8, static_cast<uint16_t>(b.ymax));
    for (size_t i = 0; i < o.ends.size(); i++)
        put_be16(h + 10 + 2 * i, static_cast<uint16_t>(o.ends[i] - 1));
    put_be16(h + head - 2, 0); // instructionLength
    // Each glyph starts on 4 bytes, which loca's readers like.
    g.resize((end + 3) & ~size_t(3));
    std::fill(g.begin() + ptrdiff_t(end), g.end(), 0);
    t.offs.push_back(static_cast<uint32_t>(g.size()));
    t.max_pts = static_cast<uint16_t>(std::max<size_t>(t.max_pts, ps.size()));
    t.max_cont = static_cast<uint16_t>(std::max<size_t>(t.max_cont, o.ends.size()));
    return true;
}

std::vector<unsigned char> loca_long(const glyf_tbl &t)
{
    std::vector<unsigned char> v(4 * t.offs.size());
    for (size_t i = 0; i < t.offs.size(); i++)
        put_be32(&v[4 * i], t.offs[i]);
    return v;
}
