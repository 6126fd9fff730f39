#include "outline/glyf.h"
#include <algorithm>
#include "platform/byteord.h"

namespace
{
// Simple-glyph flags.
constexpr uint8_t on_curve = 0x01, x_short = 0x02, y_short = 0x04, x_same = 0x10, y_same = 0x20;

void put16(std::vector<unsigned char> &v, int x)
{
    v.push_back(static_cast<unsigned char>(uint16_t(x) >> 8));
    v.push_back(static_cast<unsigned char>(x));
}

// A delta's flag bits: zero takes no byte, up to 255 either way one (the
// same bit then says positive), any other two.
uint8_t delta_flag(int d, uint8_t short_bit, uint8_t same_bit)
{
    if (d == 0)
        return same_bit;
    if (d >= -255 && d <= 255)
        return static_cast<uint8_t>(short_bit | (d > 0 ? same_bit : 0));
    return 0;
}

void put_delta(std::vector<unsigned char> &v, int d)
{
    if (d == 0)
        return;
    if (d >= -255 && d <= 255)
        v.push_back(static_cast<unsigned char>(d > 0 ? d : -d));
    else
        put16(v, d);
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
    box = {ps[0].x, ps[0].y, ps[0].x, ps[0].y};
    for (const px_pt &p : ps) {
        box.xmin = std::min(box.xmin, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.xmax = std::max(box.xmax, p.x);
        box.ymax = std::max(box.ymax, p.y);
    }
    std::vector<unsigned char> &g = t.glyf;
    put16(g, int(o.ends.size()));
    put16(g, box.xmin);
    put16(g, box.ymin);
    put16(g, box.xmax);
    put16(g, box.ymax);
    for (uint32_t e : o.ends)
        put16(g, int(e - 1));
    put16(g, 0); // instructionLength
    // Flags, then the x deltas, then the y deltas, each from the point before.
    for (size_t i = 0; i < ps.size(); i++) {
        const px_pt l = i ? ps[i - 1] : px_pt{};
        g.push_back(on_curve | delta_flag(ps[i].x - l.x, x_short, x_same) |
                    delta_flag(ps[i].y - l.y, y_short, y_same));
    }
    for (size_t i = 0; i < ps.size(); i++)
        put_delta(g, ps[i].x - (i ? ps[i - 1].x : 0));
    for (size_t i = 0; i < ps.size(); i++)
        put_delta(g, ps[i].y - (i ? ps[i - 1].y : 0));
    // Each glyph starts on 4 bytes, which loca's readers like.
    g.resize((g.size() + 3) & ~size_t(3), 0);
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
