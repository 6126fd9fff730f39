/*
 * Turns a classic family's bitmap fonts into bitmap-only TrueType files, one for each style that
 * yields a glyph. classic_styles groups the strikes by style, then loads them and sorts them by
 * size; gather_style numbers the characters and cuts the images to their ink. The result goes to a
 * callback, which for classic_ttf is write_style: it derives metrics in font units and builds the
 * tables. The later steps rely on the ascending size order set in classic_styles, taking the front
 * as the smallest strike and the back as the largest.
 */
#include "classic/ttf.h"
#include "platform/mac_roman.h"
#include "base/quit.h"
#include "classic/font_load.h"
#include "classic/macuni.h"
#include "classic/names.h"
#include "classic/nfnt.h"
#include "classic/ttf_tables.h"
#include "cmap/cmap_make.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/mem_sfnt.h"
#include "ttf_out/sbit.h"
#include <algorithm>
#include <bit>
#include <string_view>

namespace
{
constexpr uint16_t st_words = 0x7F; // the QuickDraw styles the names spell
constexpr int ppem_max = 255;       // a strike's ppem is one byte
constexpr int upem_near = 2048;
constexpr uint32_t symbol_base = 0xF000;

// A size of the style, as read.
struct font_in : cls_font {
    classic_strike s;
};

// Pixels at ppem to font units, rounded to nearest with halves away from zero, so v and -v give
// opposite results. With upem 2040 and ppem 9, 5 pixels give 10200 / 9, so 1133, and -5 gives
// -1133. ppem must not be 0.
int scale(int v, int upem, int ppem)
{
    const long n = long(v) * upem;
    return int(n >= 0 ? (n + ppem / 2) / ppem : -((-n + ppem / 2) / ppem));
}

bool fits_i8(int v)
{
    return v >= -128 && v <= 127;
}

// Bits [x, x + w) of a row, left-aligned into out ((w + 7) / 8 bytes, the
// bits past w zero); byte(i) gives byte i of the row, 0 past its end.
template <class Byte> void take_bits(Byte byte, uint32_t x, uint32_t w, unsigned char *out)
{
    // For x = 13 and w = 10, sh is 5, at is 1 and n is 2: an output byte joins the low 3 bits of
    // one byte with the high 5 of the next. The loop can ask for a byte beyond the last one
    // needed, so byte has to answer past the row's end. With w = 0 nothing is written.
    const uint32_t sh = x & 7, at = x >> 3, n = (w + 7) / 8;
    uint8_t cur = byte(at);
    for (uint32_t i = 0; i < n; i++) {
        const uint8_t next = byte(at + i + 1);
        out[i] = static_cast<unsigned char>(sh ? (cur << sh | next >> (8 - sh)) : cur);
        cur = next;
    }
    // For w = 10 the last byte keeps its top 2 bits (mask 0xC0); without this, columns of the
    // neighbouring glyph would count as ink.
    if (w & 7)
        out[n - 1] = static_cast<unsigned char>(out[n - 1] & (0xFF << (8 - (w & 7))));
}

// Positions count from the left, the top bit of p[0] being 0: for the bytes 0x00 0x18 this gives
// 11 and last_bit gives 12. Both give -1 when no bit is set.
int first_bit(const unsigned char *p, uint32_t n)
{
    for (uint32_t i = 0; i < n; i++)
        if (p[i])
            return int(8 * i) + std::countl_zero(p[i]);
    return -1;
}

int last_bit(const unsigned char *p, uint32_t n)
{
    for (uint32_t i = n; i-- > 0;)
        if (p[i])
            return int(8 * i) + 7 - std::countr_zero(p[i]);
    return -1;
}

// One glyph's image cut to its ink, appended to the strike's bits. The
// rows are taken a byte at a time from the strike.
bool put_img(const font_in &fi, const nfnt_glyph &g, uint16_t gid, std::vector<unsigned char> &img,
             sbit_size &z, logbuf &log)
{
    const nfnt &f = fi.f;
    const uint32_t h = f.h.frect_h > 0 ? uint32_t(f.h.frect_h) : 0;
    const uint32_t rb = sbit_row_bytes(g.w);
    img.assign(size_t(rb) * (h + 1) + 1, 0); // the rows, then their union; never empty
    // The union of all rows: one scan of it finds the leftmost and rightmost ink columns of the
    // whole image.
    unsigned char *all = &img[size_t(rb) * h];
    int y0 = -1, y1 = -1;
    for (uint32_t y = 0; y < h; y++) {
        unsigned char *row = &img[size_t(rb) * y];
        const uint64_t base = uint64_t(y) * f.row_bytes;
        take_bits(
            [&](uint32_t i) {
                // The strike's rows lie end to end, so a byte past this row would be the start of
                // the next one; it counts as 0 instead.
                uint8_t b = 0;
                rd_u8(f.strike, base + i, b);
                return i < f.row_bytes ? b : uint8_t(0);
            },
            g.x, g.w, row);
        bool ink = false;
        for (uint32_t i = 0; i < rb; i++) {
            all[i] = static_cast<unsigned char>(all[i] | row[i]);
            ink = ink || row[i];
        }
        if (ink) {
            y0 = y0 < 0 ? int(y) : y0;
            y1 = int(y);
        }
    }
    sbit_img m;
    m.gid = gid;
    m.adv = adv_px(g.adv);
    m.at = static_cast<uint32_t>(z.bits.size());
    // A glyph without ink skips this block but is still recorded below, so that its advance
    // reaches the strike.
    if (y0 >= 0) {
        const int x0 = first_bit(all, rb), x1 = last_bit(all, rb);
        // The metrics follow the cut: with ascent 9 and the first inked row 2, by is 7. The range
        // check comes before z.bits grows, so a refused glyph leaves z as it was.
        const int bx = g.bx + x0, by = f.h.ascent - y0;
        if (!fits_i8(bx) || !fits_i8(by)) {
            lprintf(log,
                    "font %d, character 0x%02X: ink at %d, %d from the origin, beyond a strike's "
                    "metrics: left out of the .ttf\n",
                    f.id, g.code, bx, by);
            return false;
        }
        m.w = static_cast<uint8_t>(x1 - x0 + 1);
        m.h = static_cast<uint8_t>(y1 - y0 + 1);
        m.bx = static_cast<int8_t>(bx);
        m.by = static_cast<int8_t>(by);
        const uint32_t orb = sbit_row_bytes(m.w);
        z.bits.resize(z.bits.size() + size_t(orb) * m.h);
        for (int y = 0; y < m.h; y++) {
            const unsigned char *row = &img[size_t(rb) * uint32_t(y0 + y)];
            take_bits([&](uint32_t i) { return i < rb ? row[i] : uint8_t(0); }, uint32_t(x0), m.w,
                      &z.bits[m.at + size_t(orb) * uint32_t(y)]);
        }
    }
    z.imgs.push_back(m);
    return true;
}

// One style's strikes from its fonts, smallest size first; no sizes when
// none of them gave a glyph.
cls_style gather_style(const std::vector<font_in> &fonts, uint16_t style, const code_map &map,
                       logbuf &log)
{
    cls_style cs;
    cs.style = style;
    // Glyph 0 is an empty .notdef; then one glyph per character any size
    // has, in character order.
    std::vector<uint32_t> unis;
    // The cmap written later holds 16-bit codes, so larger characters are dropped. An as-is
    // family's codes are moved up by symbol_base, which leaves room up to 0x0FFF (0xF000 + 0x0FFF
    // = 0xFFFF).
    for (const font_in &fi : fonts)
        for (const uni_glyph &u : fi.order)
            if (u.uni <= 0xFFFF && (!map.as_is || symbol_base + u.uni <= 0xFFFF))
                unis.push_back(u.uni);
    std::sort(unis.begin(), unis.end());
    unis.erase(std::unique(unis.begin(), unis.end()), unis.end());
    if (unis.empty())
        return cs;
    // The place in the sorted list plus 1, as glyph 0 is .notdef: with characters 0x20 and 0x41,
    // 0x41 is glyph 2. A dropped character would get a wrong number, hence the binary_search
    // before the call.
    auto gid_of = [&](uint32_t u) {
        const auto at = std::lower_bound(unis.begin(), unis.end(), u);
        return static_cast<uint16_t>(at - unis.begin() + 1);
    };

    // A size left without a glyph is no strike.
    std::vector<sbit_size> sizes;
    std::vector<unsigned char> img;
    for (const font_in &fi : fonts) {
        sbit_size z;
        z.ppem = static_cast<uint8_t>(fi.s.size);
        z.asc = static_cast<int8_t>(fi.f.h.ascent);
        // The limits are -127..128 because the sign turns: 128 becomes -128 and -127 becomes 127,
        // the ends of an int8_t.
        z.desc = static_cast<int8_t>(-std::clamp<int>(fi.f.h.descent, -127, 128));
        for (const uni_glyph &u : fi.order)
            if (std::binary_search(unis.begin(), unis.end(), u.uni))
                put_img(fi, fi.glyphs[size_t(u.g)], gid_of(u.uni), img, z, log);
        // sizes and lines grow together, so one index serves both; write_style takes the back of
        // each as the same size.
        if (!z.imgs.empty()) {
            sizes.push_back(std::move(z));
            cs.lines.push_back({fi.f.h.ascent, fi.f.h.descent, fi.f.h.leading});
        }
    }
    cs.unis = std::move(unis);
    cs.sizes = std::move(sizes);
    return cs;
}

// One style's file of every size. False when no size gave a glyph.
bool write_style(const cls_style &cs, const classic_face &cf, const code_map &map,
                 glyphwain::sink &sink, const std::string &path)
{
    const std::vector<sbit_size> &sizes = cs.sizes;
    const std::vector<uint32_t> &unis = cs.unis;
    if (sizes.empty())
        return false;
    // Metrics in font units from the largest size; a glyph it lacks takes
    // its advance from the largest size that has it.
    const cls_line &big = cs.lines.back();
    const int ppem = sizes.back().ppem;
    cls_face t;
    // The largest multiple of ppem not above 2048, so that a pixel of the largest strike is a
    // whole number of units: ppem 12 gives 12 * 170 = 2040, and px is 170.
    t.upem = static_cast<uint16_t>(ppem * (upem_near / ppem));
    t.px = t.upem / ppem;
    t.style = cs.style;
    t.low_ppem = sizes.front().ppem;
    t.asc = scale(big.asc, t.upem, ppem);
    t.desc = -scale(big.desc, t.upem, ppem);
    t.gap = scale(std::max(0, big.leading), t.upem, ppem);
    t.adv.assign(unis.size() + 1, 0);
    t.lsb.assign(unis.size() + 1, 0);
    std::vector<uint8_t> done(unis.size() + 1, 0);
    // Going down from the largest size, done keeps a smaller one from overwriting metrics already
    // set. Each value is scaled by the ppem of the size it comes from.
    for (size_t i = sizes.size(); i-- > 0;) {
        const int p = sizes[i].ppem;
        for (const sbit_img &m : sizes[i].imgs) {
            if (done[m.gid])
                continue;
            done[m.gid] = 1;
            t.adv[m.gid] = static_cast<uint16_t>(scale(m.adv, t.upem, p));
            t.lsb[m.gid] = static_cast<int16_t>(scale(m.bx, t.upem, p));
        }
    }
    bool any = false;
    for (const sbit_img &m : sizes.back().imgs) {
        if (m.w == 0)
            continue;
        const int x0 = scale(m.bx, t.upem, ppem), x1 = scale(m.bx + m.w, t.upem, ppem);
        // by is the top edge above the baseline, so by - h is the bottom one: 7 and 9 rows give
        // -2, which at 170 units a pixel makes y1 1190 and y0 -340.
        const int y1 = scale(m.by, t.upem, ppem), y0 = scale(m.by - m.h, t.upem, ppem);
        t.xmin = any ? std::min(t.xmin, x0) : x0;
        t.xmax = any ? std::max(t.xmax, x1) : x1;
        t.ymin = any ? std::min(t.ymin, y0) : y0;
        t.ymax = any ? std::max(t.ymax, y1) : y1;
        any = true;
    }

    // unis is sorted, so the codes rise: front and back are the lowest and highest, and make_cmap4
    // can join neighbours into segments. The glyph numbers match gid_of's.
    std::vector<code_gid> cm;
    for (size_t i = 0; i < unis.size(); i++)
        cm.push_back({static_cast<uint16_t>(unis[i] + (map.as_is ? symbol_base : 0)),
                      static_cast<uint16_t>(i + 1)});
    t.symbol = map.as_is;
    t.first_code = cm.front().code;
    t.last_code = cm.back().code;

    const std::string fam = cls_family(cf);
    std::vector<mem_tbl> tbls;
    tbls.push_back({tag4("EBDT"), {}});
    tbls.push_back({tag4("EBLC"), {}});
    // Both tables are filled through references into tbls, so this has to finish before further
    // push_backs, which may move the elements.
    build_sbits(sizes, tbls[0].data, tbls[1].data);
    tbls.push_back({tag4("OS/2"), cls_os2(t)});
    // Encoding 0 marks a symbol map and 1 a Unicode one; cls_name chooses for its Windows records
    // by the same flag.
    tbls.push_back({tag4("cmap"), make_cmap4(map.as_is ? 0 : 1, cm)});
    tbls.push_back({tag4("head"), cls_head(t)});
    tbls.push_back({tag4("hhea"), cls_hhea(t)});
    tbls.push_back({tag4("hmtx"), cls_hmtx(t)});
    tbls.push_back({tag4("maxp"), cls_maxp(t)});
    tbls.push_back({tag4("name"), cls_name(t, fam, static_cast<uint16_t>(fam_script(cf.fd.fam_id)),
                                           fam_utf16(fam, map))});
    tbls.push_back({tag4("post"), cls_post(t)});
    write_mem_ttf(sink, path, build_sfnt(std::move(tbls)));
    return true;
}

} // namespace

std::string cls_family(const classic_face &cf)
{
    // The name records carry the FOND's name as stored (its script's bytes),
    // not the UTF-8 the bmf header gets.
    const std::string_view stored = std::string_view(cf.res_name).substr(0, cf.res_name.find('\0'));
    return std::string(stored.substr(0, 255));
}

std::u16string fam_utf16(const std::string &mac, const code_map &map)
{
    // A pictorial family's name is Mac Roman text, not symbols.
    const bool pict = map.enc == enc_symbol || map.enc == enc_dingbats;
    std::u16string s;
    // unsigned char keeps bytes from 0x80 up from becoming negative indexes. A byte gives exactly
    // one UTF-16 unit.
    for (unsigned char c : mac) {
        const int32_t u = pict ? int32_t(mac_roman_uni(c)) : map.uni[c];
        s += u < 0 || u > 0xFFFF ? u'?' : static_cast<char16_t>(u);
    }
    return s;
}

std::string style_ttf_path(const std::string &ofn, uint16_t style)
{
    std::string p = ofn;
    if (style & st_words) {
        p += '_';
        for (char c : style_name(style & st_words))
            if (c != ' ')
                p += c;
    }
    return p + ".ttf";
}

int classic_ttf(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                const std::string &ofn, logbuf &log, logbuf &warn)
{
    lprintf(log, "create ttf\n");
    return classic_styles(in, cf, log, warn, [&](const cls_style &cs, const code_map &map) {
        return write_style(cs, cf, map, sink, style_ttf_path(ofn, cs.style));
    });
}

int classic_styles(const inp_file &in, const classic_face &cf, logbuf &log, logbuf &warn,
                   const style_put &put)
{
    if (!cf.notes.empty())
        lprintf(warn, "%s", cf.notes.c_str());
    const code_map map = make_code_map(fam_enc(cf.fd, cf.res_name), warn);
    // The styles a file each, plain first, then as they first appear.
    std::vector<uint16_t> styles;
    // Stubs count here but are skipped below, so a style made of stubs alone is listed and hands
    // nothing to put.
    for (const classic_strike &s : cf.strikes)
        if (std::find(styles.begin(), styles.end(), s.style & st_words) == styles.end())
            styles.push_back(s.style & st_words);
    std::stable_partition(styles.begin(), styles.end(), [](uint16_t s) { return s == 0; });
    int written = 0;
    for (uint16_t st : styles) {
        std::vector<font_in> fonts;
        for (const classic_strike &s : cf.strikes) {
            if ((s.style & st_words) != st || s.stub)
                continue;
            // The size becomes a one-byte ppem and a divisor in write_style, so 0 and anything
            // above 255 are turned away here.
            if (s.size == 0 || s.size > ppem_max) {
                lprintf(log, "font %d: %u points, not a strike's size: left out of the .ttf\n",
                        s.id, s.size);
                continue;
            }
            // Only fonts that loaded are compared, so one that failed does not keep out a later
            // one of its size.
            if (std::any_of(fonts.begin(), fonts.end(),
                            [&](const font_in &f) { return f.s.size == s.size; })) {
                lprintf(log, "font %d: a second %u-point font of one style: left out of the .ttf\n",
                        s.id, s.size);
                continue;
            }
            font_in fi;
            fi.s = s;
            if (load_font(in, s, map, fi, warn))
                fonts.push_back(std::move(fi));
        }
        std::sort(fonts.begin(), fonts.end(),
                  [](const font_in &a, const font_in &b) { return a.s.size < b.s.size; });
        if (!fonts.empty() && put(gather_style(fonts, st, map, log), map))
            written++;
    }
    return written;
}
