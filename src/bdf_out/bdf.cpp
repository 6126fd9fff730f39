#include "bdf_out/bdf.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr int res_dpi = 72;   // where a pixel is a point, as the Mac has it

constexpr char hex[] = "0123456789ABCDEF";

// A byte as its two hex digits, in memory order.
struct hex_tbl {
    char d[256][2];
    constexpr hex_tbl() : d{}
    {
        for (int v = 0; v < 256; v++) {
            d[v][0] = hex[v >> 4];
            d[v][1] = hex[v & 15];
        }
    }
};
constexpr hex_tbl hex2;

void put_int(std::string &s, long v)
{
    char b[24];
    s.append(b, size_t(std::to_chars(b, b + sizeof b, v).ptr - b));
}

// Text into a buffer known to be large enough.
struct txt {
    char *p;
    template <size_t n> void put(const char (&lit)[n])
    {
        std::memcpy(p, lit, n - 1);
        p += n - 1;
    }
    void num(long v)
    {
        // Most numbers of a glyph are below 100.
        if (v >= 0 && v < 10) {
            *p++ = char('0' + v);
        } else if (v >= 10 && v < 100) {
            *p++ = char('0' + v / 10);
            *p++ = char('0' + v % 10);
        } else {
            p = std::to_chars(p, p + 24, v).ptr;
        }
    }
};

// A string property's value: quoted, a quote doubled, and control bytes
// (a copyright's line breaks) made spaces, as a value is one line.
std::string quoted(const std::string &v)
{
    std::string q = "\"";
    for (const char c : v) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"')
            q += "\"\"";
        else
            q += u < 0x20 || u == 0x7F ? ' ' : c;
    }
    q += '"';
    return q;
}

// A field of the XLFD name, which cannot hold its separators and wildcards.
std::string xlfd_field(const std::string &v)
{
    std::string f;
    for (const char c : v) {
        const unsigned char u = static_cast<unsigned char>(c);
        f += std::strchr("-*?,\"", c) || u < 0x20 || u == 0x7F ? ' ' : c;
    }
    return f;
}

// The style words sorted into the XLFD's fields.
struct style_fields {
    std::string weight = "Medium", slant = "R", setwidth = "Normal", add;
};

void join(std::string &words, const std::string &w)
{
    if (!words.empty())
        words += ' ';
    words += w;
}

style_fields split_style(const std::string &style)
{
    style_fields f;
    std::string weight;
    size_t i = 0;
    while (i < style.size()) {
        const size_t j = std::min(style.find(' ', i), style.size());
        const std::string w = style.substr(i, j - i);
        i = j + 1;
        if (w.empty() || w == "Regular" || w == "Plain" || w == "Roman")
            continue;
        if (w == "Italic" || w == "Oblique") {
            f.slant = w.substr(0, 1);   // I or O
        } else if (w == "Condensed" || w == "Extended") {
            f.setwidth = w;
        } else if (w == "Underline" || w == "Outline" || w == "Shadow") {
            join(f.add, w);
        } else {
            join(weight, w);
        }
    }
    if (!weight.empty())
        f.weight = weight;
    return f;
}

void prop(std::string &s, const char *name, const std::string &quoted_value)
{
    s += name;
    s += ' ';
    s += quoted_value;
    s += '\n';
}

void prop(std::string &s, const char *name, long v)
{
    s += name;
    s += ' ';
    put_int(s, v);
    s += '\n';
}
}

void bdf_begin(bdf_font &f, bdf_head h, size_t glyphs)
{
    std::string body;
    body.swap(f.body);   // its room stays for the next strike
    body.clear();
    // Room for glyphs of about an em each, taken at once: growing to it
    // would fault in the pages of every smaller size on the way. A large
    // strike grows beyond it as it must.
    constexpr size_t room_max = size_t(32) << 20;
    const size_t em = size_t(std::clamp(h.size, 0, 255));
    body.reserve(std::min(room_max, glyphs * (96 + em * (2 * ((em + 7) / 8) + 1))));
    f = bdf_font{};
    f.h = std::move(h);
    f.body.swap(body);
}

void bdf_add(bdf_font &f, uint16_t code, const ink_rows &dark, int bx, int by, int adv)
{
    if (int32_t(code) <= f.last)
        return;
    f.last = code;
    f.first = f.first < 0 ? code : f.first;
    f.has_fffd = f.has_fffd || code == 0xFFFD;
    f.has_space = f.has_space || code == 0x20;

    // An advance is a whole number of pixels: the classic reader's are
    // rounded already.
    const long dw = adv > 0 ? adv : 0;
    const long sw = f.h.size > 0 ? (dw * 1000 + f.h.size / 2) / f.h.size : 0;
    f.width_sum += dw;
    f.min_w = f.chars ? std::min<int>(f.min_w, int(dw)) : int(dw);
    f.max_w = f.chars ? std::max<int>(f.max_w, int(dw)) : int(dw);
    f.chars++;

    // The glyph goes into a buffer of its own first, and into the body in
    // one piece: a row of hex digits a character at a time would cost a
    // check of the body's room for every digit.
    char buf[256 + 255 * 65];
    txt t{buf};
    t.put("STARTCHAR ");
    if (f.h.font_specific) {
        t.put("char");
        t.num(code);
    } else {
        t.put("uni");
        for (int sh = 12; sh >= 0; sh -= 4)
            *t.p++ = hex[code >> sh & 15];
    }
    t.put("\nENCODING ");
    t.num(code);
    t.put("\nSWIDTH ");
    t.num(sw);
    t.put(" 0\nDWIDTH ");
    t.num(dw);
    t.put(" 0\nBBX ");
    if (dark.miny < 0) {
        t.put("0 0 0 0\nBITMAP\nENDCHAR\n");
        f.body.append(buf, size_t(t.p - buf));
        return;
    }
    // y down from the baseline in the image; BDF's offset is the bottom
    // row's, y up.
    const int x0 = dark.minx, y0 = dark.miny, y1 = dark.maxy;
    const int bw = dark.maxx - x0 + 1, bh = y1 - y0 + 1, left = bx + x0;
    const int t0 = y0 - by, t1 = y1 - by;
    t.num(bw);
    *t.p++ = ' ';
    t.num(bh);
    *t.p++ = ' ';
    t.num(left);
    *t.p++ = ' ';
    t.num(-1 - t1);
    t.put("\nBITMAP\n");
    // Nothing is dark right of the box: no padding bit is set.
    const int nb = (bw + 7) / 8;
    for (int y = y0; y <= y1; y++) {
        if (dark.nw == 1) {
            uint64_t v = dark.one[y] << x0;
            for (int k = 0; k < nb; k++, v <<= 8) {
                std::memcpy(t.p, hex2.d[v >> 56], 2);
                t.p += 2;
            }
        } else {
            for (int k = 0; k < nb; k++) {
                std::memcpy(t.p, hex2.d[row8(dark, y, uint32_t(x0 + 8 * k))], 2);
                t.p += 2;
            }
        }
        *t.p++ = '\n';
    }
    t.put("ENDCHAR\n");
    f.body.append(buf, size_t(t.p - buf));

    if (!f.inked) {
        f.box_x0 = left;
        f.box_x1 = left + bw - 1;
        f.box_y0 = t0;
        f.box_y1 = t1;
        f.inked = true;
    } else {
        f.box_x0 = std::min(f.box_x0, left);
        f.box_x1 = std::max(f.box_x1, left + bw - 1);
        f.box_y0 = std::min(f.box_y0, t0);
        f.box_y1 = std::max(f.box_y1, t1);
    }
}

void bdf_join(bdf_font &dst, const bdf_font &src)
{
    if (!src.chars)
        return;
    dst.body += src.body;
    dst.min_w = dst.chars ? std::min(dst.min_w, src.min_w) : src.min_w;
    dst.max_w = dst.chars ? std::max(dst.max_w, src.max_w) : src.max_w;
    dst.chars += src.chars;
    dst.width_sum += src.width_sum;
    if (src.inked) {
        dst.box_x0 = dst.inked ? std::min(dst.box_x0, src.box_x0) : src.box_x0;
        dst.box_x1 = dst.inked ? std::max(dst.box_x1, src.box_x1) : src.box_x1;
        dst.box_y0 = dst.inked ? std::min(dst.box_y0, src.box_y0) : src.box_y0;
        dst.box_y1 = dst.inked ? std::max(dst.box_y1, src.box_y1) : src.box_y1;
        dst.inked = true;
    }
    dst.first = dst.first < 0 ? src.first : dst.first;
    dst.last = std::max(dst.last, src.last);
    dst.has_fffd = dst.has_fffd || src.has_fffd;
    dst.has_space = dst.has_space || src.has_space;
}

std::string bdf_header(const bdf_font &f)
{
    const bdf_head &h = f.h;
    const style_fields st = split_style(h.style);
    // The strike's line; a strike that gives none (a damaged one) gets the
    // line of its glyphs' ink.
    const bool line = h.ascent + h.descent > 0;
    const int asc = line ? h.ascent : f.inked ? std::max(-f.box_y0, 0) : 0;
    const int desc = line ? h.descent : f.inked ? std::max(f.box_y1 + 1, 0) : 0;
    const long avg = f.chars ? std::lround(10.0 * double(f.width_sum) / f.chars) : 0;
    const char *spacing = f.chars && f.min_w == f.max_w ? "M" : "P";
    const std::string reg = h.font_specific ? "FontSpecific" : "ISO10646";
    const std::string enc = h.font_specific ? "0" : "1";
    const int32_t defc = h.font_specific ? std::max(f.first, 0)
                         : f.has_fffd    ? 0xFFFD
                         : f.has_space   ? 0x20
                                         : std::max(f.first, 0);

    std::string xlfd = "-";
    for (const std::string &v :
         {xlfd_field(h.family), xlfd_field(st.weight), st.slant, xlfd_field(st.setwidth),
          xlfd_field(st.add), std::to_string(h.size), std::to_string(10 * h.size),
          std::to_string(res_dpi), std::to_string(res_dpi), std::string(spacing),
          std::to_string(avg), reg, enc})
    {
        xlfd += '-';
        xlfd += v;
    }

    std::string s = "STARTFONT 2.1\nFONT ";
    s += xlfd;
    s += "\nSIZE ";
    put_int(s, h.size);
    s += ' ';
    put_int(s, res_dpi);
    s += ' ';
    put_int(s, res_dpi);
    s += "\nFONTBOUNDINGBOX ";
    if (f.inked) {
        put_int(s, f.box_x1 - f.box_x0 + 1);
        s += ' ';
        put_int(s, f.box_y1 - f.box_y0 + 1);
        s += ' ';
        put_int(s, f.box_x0);
        s += ' ';
        put_int(s, -1 - f.box_y1);
    } else {
        s += "0 0 0 0";
    }
    std::string p;
    prop(p, "FAMILY_NAME", quoted(h.family));
    prop(p, "WEIGHT_NAME", quoted(st.weight));
    prop(p, "SLANT", quoted(st.slant));
    prop(p, "SETWIDTH_NAME", quoted(st.setwidth));
    prop(p, "ADD_STYLE_NAME", quoted(st.add));
    prop(p, "PIXEL_SIZE", h.size);
    prop(p, "POINT_SIZE", 10L * h.size);
    prop(p, "RESOLUTION_X", res_dpi);
    prop(p, "RESOLUTION_Y", res_dpi);
    prop(p, "SPACING", quoted(spacing));
    prop(p, "AVERAGE_WIDTH", avg);
    prop(p, "CHARSET_REGISTRY", quoted(reg));
    prop(p, "CHARSET_ENCODING", quoted(enc));
    prop(p, "FONT_ASCENT", asc);
    prop(p, "FONT_DESCENT", desc);
    prop(p, "COPYRIGHT", quoted(h.copyright));
    prop(p, "DEFAULT_CHAR", defc);
    std::string face = h.family;
    if (h.style != "Regular")
        join(face, h.style);
    prop(p, "FACE_NAME", quoted(face));
    s += "\nSTARTPROPERTIES ";
    put_int(s, long(std::count(p.begin(), p.end(), '\n')));
    s += '\n';
    s += p;
    s += "ENDPROPERTIES\nCHARS ";
    put_int(s, f.chars);
    s += '\n';
    return s;
}
