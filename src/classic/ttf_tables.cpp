/*
 * Builds the tables that go beside the strikes in a classic family's TrueType file, each as its
 * own byte vector. All the builders read one cls_face, which the caller fills first, with adv and
 * lsb of equal length and one entry per glyph. The glyph counts in hhea and maxp and the length of
 * hmtx all come from adv, so the tables agree. The fixed-size tables start as zeros, and a field
 * not written stays 0.
 */
#include "classic/ttf_tables.h"
#include "classic/names.h"
#include "platform/byteord.h"
#include "sfnt_in/names.h"
#include "ttf_out/os2.h"
#include <algorithm>

namespace
{
constexpr int head_len = 54, hhea_len = 36, maxp05_len = 6, post_len = 32;
constexpr uint16_t st_words = 0x7F;

// Stores the low 16 bits of v, so a negative value goes out in two's complement: -340 becomes
// 0xFEAC. t must already reach past at + 1, since nothing grows here.
void be16(std::vector<unsigned char> &t, size_t at, int v)
{
    put_be16(&t[at], static_cast<uint16_t>(v));
}

int max_adv(const cls_face &f)
{
    int m = 0;
    for (uint16_t a : f.adv)
        m = std::max<int>(m, a);
    return m;
}

// The PostScript name: printable ASCII but the characters PostScript
// reserves, then the style words, at most 63 characters.
std::string ps_name(const std::u16string &fam, uint16_t style)
{
    std::string s;
    for (char16_t c : fam)
        if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(char(c)) == std::string::npos)
            s += char(c);
    if (s.empty())
        s = "Untitled";
    if (style & st_words) {
        s += '-';
        for (char c : style_name(style))
            if (c != ' ')
                s += c;
    }
    // The cut comes after the style words are joined, so the limit holds for the whole name.
    return s.substr(0, 63);
}
} // namespace

std::vector<unsigned char> cls_head(const cls_face &f)
{
    std::vector<unsigned char> t(head_len, 0);
    put_be32(&t[0], 0x00010000);
    put_be32(&t[4], 0x00010000); // fontRevision 1.0
    put_be32(&t[12], 0x5F0F3CF5);
    be16(t, 16, 0x000B); // baseline and left sidebearing at 0, integer scaling
    be16(t, 18, f.upem);
    // created and modified stay 0: the same input gives the same bytes.
    be16(t, 36, f.xmin);
    be16(t, 38, f.ymin);
    be16(t, 40, f.xmax);
    be16(t, 42, f.ymax);
    be16(t, 44, f.style & st_words);
    be16(t, 46, f.low_ppem);
    be16(t, 48, 2); // fontDirectionHint: left to right and neutrals
    return t;       // indexToLocFormat and glyphDataFormat 0
}

std::vector<unsigned char> cls_hhea(const cls_face &f)
{
    std::vector<unsigned char> t(hhea_len, 0);
    put_be32(&t[0], 0x00010000);
    be16(t, 4, f.asc);
    be16(t, 6, f.desc);
    be16(t, 8, f.gap);
    be16(t, 10, max_adv(f));
    // Starting from 0 means the result is never positive: bearings of 170 and 340 give 0, and -170
    // among them gives -170.
    int min_lsb = 0;
    for (int16_t l : f.lsb)
        min_lsb = std::min<int>(min_lsb, l);
    be16(t, 12, min_lsb);
    be16(t, 16, std::max(f.xmax, max_adv(f))); // xMaxExtent
    be16(t, 18, 1);                            // caretSlopeRise: upright
    // numberOfHMetrics covers every glyph, so cls_hmtx has to write a full advance and bearing
    // pair for each, 4 bytes a glyph.
    be16(t, 34, static_cast<int>(f.adv.size()));
    return t;
}

std::vector<unsigned char> cls_hmtx(const cls_face &f)
{
    std::vector<unsigned char> t(4 * f.adv.size(), 0);
    for (size_t g = 0; g < f.adv.size(); g++) {
        be16(t, 4 * g, f.adv[g]);
        be16(t, 4 * g + 2, f.lsb[g]);
    }
    return t;
}

std::vector<unsigned char> cls_maxp(const cls_face &f)
{
    std::vector<unsigned char> t(maxp05_len, 0);
    // Version 0.5 carries just the glyph count, as there are no outlines to give limits for.
    put_be32(&t[0], 0x00005000);
    be16(t, 4, static_cast<int>(f.adv.size()));
    return t;
}

std::vector<unsigned char> cls_os2(const cls_face &f)
{
    os2_src s;
    s.style = f.style;
    s.adv = f.adv;
    s.asc = f.asc;
    s.desc = f.desc;
    s.gap = f.gap;
    s.ymin = f.ymin;
    s.ymax = f.ymax;
    s.first = f.first_code;
    s.last = f.last_code;
    s.symbol = f.symbol;
    return make_os2(s);
}

std::vector<unsigned char> cls_post(const cls_face &f)
{
    std::vector<unsigned char> t(post_len, 0);
    put_be32(&t[0], 0x00030000);
    // One pixel of the largest strike, just below the baseline.
    be16(t, 8, -f.px);
    be16(t, 10, f.px);
    // Zero advances are passed over, so .notdef does not make a fixed-pitch face look
    // proportional: 0, 1020, 1020 counts as fixed, while 0, 1020, 850 does not. When all are zero,
    // one stays 0 and the flag is 0.
    uint16_t one = 0;
    bool fixed = true;
    for (uint16_t a : f.adv)
        if (a) {
            fixed = fixed && (one == 0 || a == one);
            one = a;
        }
    put_be32(&t[12], fixed && one ? 1 : 0);
    return t;
}

std::vector<unsigned char> cls_name(const cls_face &f, const std::string &fam_mac, uint16_t mac_enc,
                                    const std::u16string &fam_uni)
{
    const std::string style = style_name(f.style & st_words);
    const bool plain = !(f.style & st_words);
    const std::string ps = ps_name(fam_uni, f.style);
    const std::string version = "Version 1.0";
    // Mac bytes per name ID; the Windows text is the same but for the
    // family, which is decoded (the other strings are ASCII).
    struct rec {
        uint16_t id;
        std::string mac;
        std::u16string win;
    };
    auto ascii16 = [](const std::string &s) { return std::u16string(s.begin(), s.end()); };
    // Kept in rising ID order, because the loops below write the records in this order and a name
    // table wants them sorted.
    const std::vector<rec> recs = {
        {1, fam_mac, fam_uni},
        {2, style, ascii16(style)},
        {4, plain ? fam_mac : fam_mac + " " + style,
         plain ? fam_uni : fam_uni + u" " + ascii16(style)},
        {5, version, ascii16(version)},
        {6, ps, ascii16(ps)},
    };
    std::vector<unsigned char> strs;
    // Each name is written twice, once per platform, so the 5 entries make 10 records; the count
    // must match the calls to entry.
    std::vector<unsigned char> t = name_hdr(static_cast<uint16_t>(2 * recs.size()));
    uint32_t r = 0;
    auto entry = [&](uint16_t plat, uint16_t enc, uint16_t lang, uint16_t id, size_t off,
                     size_t len) {
        put_name_rec(t, r++, name_rec{plat, enc, lang, id, static_cast<uint16_t>(len),
                                      static_cast<uint16_t>(off)});
    };
    // Records sorted by platform, encoding, language and ID.
    for (const rec &e : recs) {
        const std::string m = e.mac.substr(0, 255);
        // The record is made before its bytes are appended, so strs.size() is still the offset
        // where they will start.
        entry(1, mac_enc, 0, e.id, strs.size(), m.size());
        strs.insert(strs.end(), m.begin(), m.end());
    }
    for (const rec &e : recs) {
        const std::u16string w = e.win.substr(0, 255);
        // The length is in bytes, two per UTF-16 unit. With names cut at 255 units, all strings
        // together take at most 5 * 255 + 5 * 510 = 3825 bytes, well within a 16-bit offset.
        entry(3, f.symbol ? 0 : 1, 0x409, e.id, strs.size(), 2 * w.size());
        for (char16_t c : w) {
            strs.push_back(static_cast<unsigned char>(c >> 8));
            strs.push_back(static_cast<unsigned char>(c));
        }
    }
    t.insert(t.end(), strs.begin(), strs.end());
    return t;
}
