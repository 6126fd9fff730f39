#include "sfnt_in/sbit_img.h"
#include <algorithm>

namespace {
constexpr uint32_t no_sub = UINT32_MAX;

int8_t clamp8(int v)
{
    return static_cast<int8_t>(std::clamp(v, -128, 127));
}

// The metrics of small-metrics images describe one direction, told by the
// strike's flags; the other is made up as a font with big metrics would
// have it: an advance of the em (ppem) and the vertical origin at the top
// of the em, centred on the horizontal advance.
big_mtx from_small(rdr r, const strike_bits &s)
{
    uint8_t h = 0, w = 0, adv = 0;
    int8_t bx = 0, by = 0;
    rd_u8(r, small_rec::h, h);
    rd_u8(r, small_rec::w, w);
    rd_i8(r, small_rec::bx, bx);
    rd_i8(r, small_rec::by, by);
    rd_u8(r, small_rec::adv, adv);
    const int asc = s.asc > 0 ? s.asc : s.ppem_y;
    big_mtx m;
    m.h = h;
    m.w = w;
    if ((s.flags & (bst::flag_hori | bst::flag_vert)) == bst::flag_vert) {
        m.vbx = bx;
        m.vby = by;
        m.vadv = adv;
        m.hadv = s.ppem_x;
        m.bx = clamp8(bx + m.hadv / 2);
        m.by = clamp8(asc - by);
    } else {
        m.bx = bx;
        m.by = by;
        m.hadv = adv;
        m.vadv = s.ppem_y;
        m.vbx = clamp8(bx - adv / 2);
        m.vby = clamp8(asc - by);
    }
    return m;
}

// An image taken apart: its metrics and either its pixels or its list of
// components.
struct parsed {
    big_mtx m;
    bool aligned = false;   // rows start on a new byte
    bool comp = false;
    rdr pix;                // the pixels, as far as the image holds them
    rdr comps;              // composite: the component records
    uint32_t ncomp = 0;
    uint64_t need = 0;      // bytes the pixels take by the metrics
    uint64_t head = 0;      // bytes before the pixels, or the whole list
};

// Bytes of a w x h image at one bit a pixel, rows not padded.
constexpr uint32_t bits_len(uint32_t w, uint32_t h)
{
    return (w * h + 7) / 8;
}

uint64_t pix_bytes(const big_mtx &m, uint8_t depth, bool aligned)
{
    if (aligned)
        return uint64_t(m.h) * ((uint32_t(m.w) * depth + 7) / 8);
    return (uint64_t(m.w) * m.h * depth + 7) / 8;
}

[[gnu::always_inline]] inline sbit_err parse(const strike_bits &s, const idx_sub &sub, rdr img, parsed &p)
{
    uint64_t body = 0;
    switch (sub.imgfmt) {
    case 1:
    case 2:
    case 8:
        if (!rd_has(img, 0, small_mtx_len))
            return sbit_metrics;
        p.m = from_small(img, s);
        body = small_mtx_len;
        break;
    case 5:
        p.m = sub.m;
        break;
    case 6:
    case 7:
    case 9:
        if (!rd_big(img, 0, p.m))
            return sbit_metrics;
        body = big_mtx_len;
        break;
    default:
        return sbit_fmt;
    }
    if (sub.imgfmt == 8 || sub.imgfmt == 9) {
        const int num = sub.imgfmt == 8 ? img8::num : img9::num;
        const int at = sub.imgfmt == 8 ? img8::comps : img9::comps;
        uint16_t n = 0;
        if (!rd_u16(img, num, n) || !rd_sub(img, at, uint64_t(comp_rec::len) * n, p.comps))
            return sbit_metrics;
        p.comp = true;
        p.ncomp = n;
        p.head = at + p.comps.n;
        return sbit_ok;
    }
    p.aligned = sub.imgfmt == 1 || sub.imgfmt == 6;
    p.need = pix_bytes(p.m, s.depth, p.aligned);
    p.head = body;
    rd_from(img, body, p.pix);
    if (p.pix.n > p.need)
        rd_sub(p.pix, 0, p.need, p.pix);
    return sbit_ok;
}

// Grey levels of a strike's raw values, 0 blank to 7 full ink, in
// proportion and rounded.
struct lv_tbl {
    uint8_t v[256];
};
lv_tbl levels(uint8_t depth)
{
    lv_tbl t{};
    const unsigned top = (1u << depth) - 1;
    for (unsigned i = 0; i <= top; i++)
        t.v[i] = static_cast<uint8_t>((2 * grey_ink * i + top) / (2 * top));
    return t;
}

// The raw value of pixel (x, y) of an image; pixels past its end are blank.
struct pix_at {
    rdr d;
    uint32_t w, row_bits, depth;
    bool aligned;
    unsigned operator()(uint32_t x, uint32_t y) const
    {
        const uint64_t pos = aligned ? uint64_t(y) * row_bits + uint64_t(x) * depth
                                     : (uint64_t(y) * w + x) * depth;
        uint8_t b = 0;
        rd_u8(d, pos >> 3, b);
        // depth divides 8, so a pixel never straddles two bytes.
        return b >> (8 - depth - (pos & 7)) & ((1u << depth) - 1);
    }
};

pix_at pixels_of(const parsed &p, uint8_t depth)
{
    return pix_at{p.pix, p.m.w, ((uint32_t(p.m.w) * depth + 7) / 8) * 8, depth, p.aligned};
}

// A byte-aligned 1-bit image as bit-aligned rows in out (bits_len + 1).
void repack(const parsed &p, std::vector<uint8_t> &out)
{
    const uint32_t w = p.m.w, h = p.m.h, rb = (w + 7) / 8;
    out.assign(bits_len(w, h) + 1, 0);
    const uint8_t last = w % 8 ? uint8_t(0xFF << (8 - w % 8)) : 0xFF;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t i = 0; i < rb; i++) {
            uint8_t b = 0;
            rd_u8(p.pix, uint64_t(y) * rb + i, b);
            if (i == rb - 1)
                b &= last;
            const uint32_t d = y * w + 8 * i;
            out[d >> 3] |= static_cast<uint8_t>(b >> (d & 7));
            if (d & 7)
                out[(d >> 3) + 1] |= static_cast<uint8_t>(b << (8 - (d & 7)));
        }
}

// Levels 0..7 as 1-bit rows, bit-aligned: nonzero is ink.
void pack_ink(const std::vector<uint8_t> &lv, uint32_t w, uint32_t h, std::vector<uint8_t> &out)
{
    out.assign(bits_len(w, h), 0);
    for (uint32_t n = 0; n < w * h; n++)
        if (lv[n])
            out[n >> 3] |= static_cast<uint8_t>(0x80 >> (n & 7));
}

struct box {
    int x0, y0, x1, y1;   // [x0, x1) x [y0, y1)
};

box cut(box a, box b)
{
    return box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
               std::min(a.y1, b.y1)};
}

// A composite being drawn into its canvas of levels.
struct comp_run {
    const strike_bits &s;
    lv_tbl lv;
    uint8_t *cv;
    int cw;
    uint64_t cap;   // of read
    uint32_t placed = 0;
    uint64_t read = 0;
    uint16_t warn = 0;
};

void draw_comps(comp_run &c, const parsed &p, int ox, int oy, box clip, int level);

// Draws glyph g with its top left at (ox, oy) of the canvas, inside clip.
// The glyph asked for is level 1.
void draw_glyph(comp_run &c, uint16_t g, int ox, int oy, box clip, int level)
{
    const strike_bits &s = c.s;
    const uint32_t k = g < s.own.size() ? s.own[g] : no_sub;
    if (k == no_sub) {
        c.warn |= bw_comp_none;
        return;
    }
    const idx_sub &sub = s.subs[k];
    rdr img;
    parsed p;
    sbit_err e = pair_ok(sub.ifmt, sub.imgfmt) ? idx_find(sub, s.bdat, g, img) : sbit_fmt;
    if (e == sbit_ok)
        e = parse(s, sub, img, p);
    if (e != sbit_ok) {
        c.warn |= e == sbit_none ? bw_comp_none : bw_comp_bad;
        return;
    }
    if (p.head + p.need > c.cap - c.read) {
        c.warn |= bw_budget;
        c.placed = comp_cap;   // nothing more is placed
        return;
    }
    c.read += p.head + p.need;
    if (p.comp) {
        if (level > comp_depth) {
            c.warn |= bw_deep;
            return;
        }
        draw_comps(c, p, ox, oy, cut(clip, box{ox, oy, ox + p.m.w, oy + p.m.h}), level);
        return;
    }
    if (p.pix.n < p.need)
        c.warn |= bw_short;
    const pix_at at = pixels_of(p, s.depth);
    for (int y = 0; y < p.m.h; y++)
        for (int x = 0; x < p.m.w; x++) {
            const unsigned v = at(uint32_t(x), uint32_t(y));
            if (!v)
                continue;
            const int cx = ox + x, cy = oy + y;
            if (cx < clip.x0 || cx >= clip.x1 || cy < clip.y0 || cy >= clip.y1) {
                c.warn |= bw_clip;
                continue;
            }
            uint8_t &d = c.cv[cy * c.cw + cx];
            d = std::max(d, c.lv.v[v]);
        }
}

void draw_comps(comp_run &c, const parsed &p, int ox, int oy, box clip, int level)
{
    for (uint32_t i = 0; i < p.ncomp; i++) {
        if (c.placed == comp_cap) {
            c.warn |= c.warn & bw_budget ? 0 : bw_many;
            return;
        }
        c.placed++;
        uint16_t g = 0;
        int8_t dx = 0, dy = 0;
        const uint64_t at = uint64_t(comp_rec::len) * i;
        rd_u16(p.comps, at + comp_rec::glyph, g);
        rd_i8(p.comps, at + comp_rec::dx, dx);
        rd_i8(p.comps, at + comp_rec::dy, dy);
        draw_glyph(c, g, ox + dx, oy + dy, clip, level + 1);
    }
}
}

bool rd_bst(rdr bloc, uint32_t i, bst_info &b)
{
    rdr t;
    if (!rd_sub(bloc, bloc_head::len + uint64_t(bst::len) * i, bst::len, t))
        return false;
    rd_u32(t, bst::array_off, b.array_off);
    rd_u32(t, bst::num_sub, b.nsub);
    rd_i8(t, bst::hori + line_mtx::ascender, b.hori_asc);
    rd_i8(t, bst::hori + line_mtx::descender, b.hori_desc);
    rd_u8(t, bst::ppem_x, b.ppem_x);
    rd_u8(t, bst::ppem_y, b.ppem_y);
    rd_u8(t, bst::depth, b.depth);
    rd_u8(t, bst::flags, b.flags);
    return true;
}

bool array_in_bloc(rdr bloc, const bst_info &b)
{
    return rd_has(bloc, b.array_off, uint64_t(ista::len) * b.nsub);
}

void strike_head(const bst_info &b, rdr bdat, strike_bits &s)
{
    s.subs.clear();
    s.own.clear();
    s.bdat = bdat;
    s.ppem_x = b.ppem_x;
    s.ppem_y = b.ppem_y;
    s.depth = depth_ok(b.depth) ? b.depth : 1;
    s.flags = b.flags;
    s.asc = b.hori_asc;
}

bool read_strike(rdr bloc, rdr bdat, uint32_t i, strike_bits &s)
{
    bst_info b;
    strike_head(bst_info{}, bdat, s);
    if (!rd_bst(bloc, i, b) || !array_in_bloc(bloc, b))
        return false;
    strike_head(b, bdat, s);
    s.subs.resize(b.nsub);
    for (uint32_t k = 0; k < b.nsub; k++)
        read_ent(bloc, b, k, s.subs[k]);
    comp_map(s);
    return true;
}

void read_ent(rdr bloc, const bst_info &b, uint32_t k, idx_sub &x)
{
    const uint64_t e = b.array_off + uint64_t(ista::len) * k;
    uint16_t first = 0, last = 0;
    uint32_t add = 0;
    rd_u16(bloc, e + ista::first, first);
    rd_u16(bloc, e + ista::last, last);
    rd_u32(bloc, e + ista::add_off, add);
    read_idx(bloc, uint64_t(b.array_off) + add, first, last, x);
}

void comp_map(strike_bits &s)
{
    // Only composites look glyphs up by id.
    const bool any = std::any_of(s.subs.begin(), s.subs.end(), [](const idx_sub &x) {
        return x.err == sbit_ok && (x.imgfmt == 8 || x.imgfmt == 9);
    });
    s.own.clear();
    if (!any)
        return;
    s.own.assign(65536, no_sub);
    std::vector<uint32_t> nxt;
    claim_reset(nxt);
    for (uint32_t k = 0; k < s.subs.size(); k++) {
        const idx_sub &x = s.subs[k];
        if (x.err == sbit_ok)
            claim_range(nxt, s.own, x.first, x.last, k);
    }
}

void claim_reset(std::vector<uint32_t> &nxt)
{
    nxt.resize(65537);
    for (uint32_t g = 0; g <= 65536; g++)
        nxt[g] = g;
}

void claim_range(std::vector<uint32_t> &nxt, std::vector<uint32_t> &own, uint32_t first,
                 uint32_t last, uint32_t k)
{
    auto find = [&nxt](uint32_t g) {
        while (nxt[g] != g) {
            nxt[g] = nxt[nxt[g]];
            g = nxt[g];
        }
        return g;
    };
    for (uint32_t g = find(first); g <= last; g = find(g + 1)) {
        own[g] = k;
        nxt[g] = g + 1;
    }
}

const char *warn_msg(int i)
{
    static const char *const msg[bw_count] = {
        "image shorter than its metrics, blank past its end",
        "component without an image left out",
        "damaged component left out",
        "components nested too deep left out",
        "too many components, the rest left out",
        "component pixels outside the composite cut off",
        "bytes to read ran out, the rest of the components left out",
    };
    return i >= 0 && i < bw_count ? msg[i] : "damaged";
}

sbit_err get_img(const strike_bits &s, const idx_sub &sub, uint16_t g, img_scratch &sc,
                 glyph_pix &out, uint64_t cap)
{
    out = glyph_pix{};
    if (sub.err != sbit_ok)
        return sub.err;
    if (!depth_ok(s.depth) || !pair_ok(sub.ifmt, sub.imgfmt))
        return sbit_fmt;
    rdr img;
    uint64_t at;
    parsed p;
    sbit_err e = idx_find(sub, s.bdat, g, img, at);
    if (e == sbit_ok)
        e = parse(s, sub, img, p);
    if (e != sbit_ok)
        return e;
    out.m = p.m;
    out.read = p.head + p.need;
    const uint32_t w = p.m.w, h = p.m.h;
    if (p.comp) {
        out.read += bits_len(w, h);   // the canvas
        sc.grey.assign(size_t(w) * h + 1, 0);   // + 1: an empty grid has an address too
        comp_run c{s, levels(s.depth), sc.grey.data(), int(w),
                   cap > out.read ? cap - out.read : 0};
        draw_comps(c, p, 0, 0, box{0, 0, int(w), int(h)}, 1);
        out.read += c.read;
        out.warn = c.warn;
        if (s.depth == 1) {
            pack_ink(sc.grey, w, h, sc.bits);
            out.bits = rdr{sc.bits.data(), bits_len(w, h)};
        } else {
            out.grey = sc.grey.data();
        }
        return sbit_ok;
    }
    if (p.pix.n < p.need)
        out.warn |= bw_short;
    if (s.depth == 1 && !p.aligned) {
        // As bdat holds it. A whole image's view runs on to the end of bdat,
        // so that bmp2bmf reads it in place rather than from a copy; a short
        // one's ends with it, blank behind.
        out.bits = p.pix;
        if (p.pix.n == p.need)
            rd_from(s.bdat, at + p.head, out.bits);
    } else if (s.depth == 1) {
        repack(p, sc.bits);
        out.bits = rdr{sc.bits.data(), bits_len(w, h)};
    } else {
        const lv_tbl lv = levels(s.depth);
        const pix_at at = pixels_of(p, s.depth);
        sc.grey.resize(size_t(w) * h + 1);
        for (uint32_t y = 0; y < h; y++)
            for (uint32_t x = 0; x < w; x++)
                sc.grey[y * w + x] = lv.v[at(x, y)];
        out.grey = sc.grey.data();
    }
    return sbit_ok;
}
