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

// One coordinate's delta: its flag bits and bytes. A zero or a byte's worth
// takes at most one byte; the same flag bit means "zero" or "positive".
void delta(int d, uint8_t short_bit, uint8_t same_bit, uint8_t &flag,
           std::vector<unsigned char> &out)
{
    if (d == 0) {
        flag |= same_bit;
    } else if (d >= -255 && d <= 255) {
        flag |= short_bit;
        if (d > 0)
            flag |= same_bit;
        out.push_back(static_cast<unsigned char>(d > 0 ? d : -d));
    } else {
        put16(out, d);
    }
}
} // namespace

bool add_glyph(glyf_tbl &t, const std::vector<px_contour> &cs, glyf_box &box)
{
    if (t.offs.empty())
        t.offs.push_back(0);
    box = glyf_box{};
    size_t pts = 0;
    for (const px_contour &c : cs)
        pts += c.size();
    if (cs.size() > glyf_pts_max || pts > glyf_pts_max)
        return false;
    if (cs.empty()) {
        t.offs.push_back(static_cast<uint32_t>(t.glyf.size()));
        return true;
    }
    box = {cs[0][0].x, cs[0][0].y, cs[0][0].x, cs[0][0].y};
    for (const px_contour &c : cs)
        for (const px_pt &p : c) {
            box.xmin = std::min(box.xmin, p.x);
            box.ymin = std::min(box.ymin, p.y);
            box.xmax = std::max(box.xmax, p.x);
            box.ymax = std::max(box.ymax, p.y);
        }
    std::vector<unsigned char> &g = t.glyf;
    put16(g, int(cs.size()));
    put16(g, box.xmin);
    put16(g, box.ymin);
    put16(g, box.xmax);
    put16(g, box.ymax);
    size_t end = 0;
    for (const px_contour &c : cs) {
        end += c.size();
        put16(g, int(end - 1));
    }
    put16(g, 0); // instructionLength
    std::vector<unsigned char> flags, xs, ys;
    px_pt last{0, 0};
    for (const px_contour &c : cs)
        for (const px_pt &p : c) {
            uint8_t f = on_curve;
            delta(p.x - last.x, x_short, x_same, f, xs);
            delta(p.y - last.y, y_short, y_same, f, ys);
            flags.push_back(f);
            last = p;
        }
    g.insert(g.end(), flags.begin(), flags.end());
    g.insert(g.end(), xs.begin(), xs.end());
    g.insert(g.end(), ys.begin(), ys.end());
    // Each glyph starts on 4 bytes, which loca's readers like.
    g.resize((g.size() + 3) & ~size_t(3), 0);
    t.offs.push_back(static_cast<uint32_t>(g.size()));
    t.max_pts = static_cast<uint16_t>(std::max<size_t>(t.max_pts, pts));
    t.max_cont = static_cast<uint16_t>(std::max<size_t>(t.max_cont, cs.size()));
    return true;
}

std::vector<unsigned char> loca_long(const glyf_tbl &t)
{
    std::vector<unsigned char> v(4 * t.offs.size());
    for (size_t i = 0; i < t.offs.size(); i++)
        put_be32(&v[4 * i], t.offs[i]);
    return v;
}
