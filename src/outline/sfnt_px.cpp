/*
 * Turns the bitmap strikes of an sfnt face into TrueType files. sfnt_outline sets up what the
 * strikes share (style, family names, character map, read budget), then decodes each strike's
 * mapped glyphs, and put_pix cuts each to its ink and appends it to the strike's bit buffer. The
 * glyphs kept are sorted and renumbered from 1, the character map is rewritten to the new numbers,
 * and px_ttf builds the font that goes to the sink. A strike that cannot be read or yields no
 * glyph gives no file.
 */
#include "outline/sfnt_px.h"
#include <algorithm>
#include <set>
#include "bmf_out/bmf.h"
#include "cmap/char_map.h"
#include "outline/px_ttf.h"
#include "platform/utf8.h"
#include "sfnt_in/face_info.h"
#include "sfnt_in/sbit_img.h"
#include "ttf_out/mem_sfnt.h"

namespace
{
constexpr int head_mac_style = 44;
// Glyph positions of all ranges of all strikes together that are looked
// at: far above a real face, and it stops tables of overlapping ranges.
constexpr uint64_t visit_cap = uint64_t(1) << 24;
// BDF's rule for grey: dark from the middle level up.
constexpr int grey_dark = 4;

uint16_t mac_style(const sfnt_font &f)
{
    // The first of the two tables long enough to hold the field wins; a face with neither gets
    // style 0.
    std::vector<unsigned char> v;
    for (uint32_t tag : {tag4("head"), tag4("bhed")})
        if (load_part(f, tag, head_mac_style + 2, v) && v.size() >= head_mac_style + 2)
            return static_cast<uint16_t>(v[head_mac_style] << 8 | v[head_mac_style + 1]);
    return 0;
}

bool dark(const glyph_pix &px, uint32_t x, uint32_t y)
{
    // Pixels run on from row to row without padding: in a one-bit image 10 wide, pixel (3, 1) is
    // bit 13, found in byte 1 by a shift of 2.
    const uint32_t i = y * px.m.w + x;
    if (px.grey)
        return px.grey[i] >= grey_dark;
    uint8_t b = 0;
    rd_u8(px.bits, i >> 3, b);
    return b >> (7 - (i & 7)) & 1;
}

// The image cut to its ink, byte-aligned, appended to z. False when the cut
// image's origin passes what a strike's metrics hold.
bool put_pix(const glyph_pix &px, uint16_t gid, sbit_size &z)
{
    const big_mtx &m = px.m;
    // The box starts inverted, so x1 is still -1 after the scan when no pixel is dark; such a
    // glyph keeps its advance but adds no bits.
    int x0 = m.w, x1 = -1, y0 = m.h, y1 = -1;
    for (uint32_t y = 0; y < m.h; y++)
        for (uint32_t x = 0; x < m.w; x++)
            if (dark(px, x, y)) {
                x0 = std::min(x0, int(x));
                x1 = std::max(x1, int(x));
                y0 = std::min(y0, int(y));
                y1 = std::max(y1, int(y));
            }
    sbit_img o;
    o.gid = gid;
    o.adv = m.hadv;
    o.at = static_cast<uint32_t>(z.bits.size());
    if (x1 >= 0) {
        // by is the height of the top edge, so blank rows cut from the top lower it: by 9 with y0
        // 2 gives 7.
        const int bx = m.bx + x0, by = m.by - y0;
        // Checked before the bit buffer grows, so a refused glyph leaves z as it was.
        if (bx < -128 || bx > 127 || by < -128 || by > 127)
            return false;
        o.bx = static_cast<int8_t>(bx);
        o.by = static_cast<int8_t>(by);
        o.w = static_cast<uint8_t>(x1 - x0 + 1);
        o.h = static_cast<uint8_t>(y1 - y0 + 1);
        const uint32_t rb = sbit_row_bytes(o.w);
        z.bits.resize(z.bits.size() + size_t(rb) * o.h, 0);
        for (int y = 0; y < o.h; y++)
            for (int x = 0; x < o.w; x++)
                if (dark(px, uint32_t(x0 + x), uint32_t(y0 + y)))
                    z.bits[o.at + size_t(rb) * uint32_t(y) + uint32_t(x >> 3)] |=
                        static_cast<unsigned char>(0x80 >> (x & 7));
    }
    z.imgs.push_back(o);
    return true;
}

// The family for the name records: its ASCII as the Macintosh Roman record
// (another character becomes '?'), all of it as the Windows one.
void family(const sfnt_face &f, px_font &o)
{
    face_info fi;
    read_face_info(f.font, f.loc, fi);
    std::string fam = !fi.family.empty() ? fi.family : !fi.ps.empty() ? fi.ps : "Untitled";
    std::vector<uint32_t> cs;
    if (!utf8_codes(fam, cs))
        cs.assign(fam.begin(), fam.end());
    for (uint32_t c : cs) {
        o.fam_mac += c < 0x80 ? char(c) : '?';
        o.fam_uni += c <= 0xFFFF ? char16_t(c) : u'?';
    }
}
} // namespace

bool has_outlines(const sfnt_font &f)
{
    const TBLHD *g = search_tbl(f, tag4("glyf"));
    return g && g->length > 0;
}

int sfnt_outline(const sfnt_face &face, const cmap_choice &cm, glyphwain::sink &sink,
                 const std::string &ofn, logbuf &log)
{
    lprintf(log, "create outline ttf\n");
    const sfnt_font &f = face.font;
    const tbl_data bl = load_whole(f, face.loc);
    const tbl_data bd = load_whole(f, face.dat);
    char_map cmap;
    make_gmap(cm, cmap);
    const uint32_t ng = face.glyphs;
    std::vector<uint8_t> mapped(ng, 0);
    for (uint16_t g : cmap.gmap)
        if (g && g < ng)
            mapped[g] = 1;

    px_font base;
    base.style = mac_style(f);
    family(face, base);
    const uint64_t cap = px_cap(f.in.size);
    // The decodes are charged as a strike's walk is, one budget for the face.
    uint64_t left = img_read_factor * bd.r.n + img_read_slack, visits = 0;
    uint32_t ns = 0;
    rd_u32(bl.r, bloc_head::num_sizes, ns);
    std::set<int> done_ppem;
    std::vector<uint8_t> done(ng);
    std::vector<uint16_t> nid(ng);
    img_scratch sc;
    int written = 0;
    for (uint32_t i = 0; i < ns; i++) {
        bst_info b;
        if (!rd_bst(bl.r, i, b))
            break;
        strike_bits sb;
        if (!read_strike(bl.r, bd.r, i, sb)) {
            lprintf(log, "broken bitmap data: strike(ttf-%dpt) lies outside %s, passed over\n",
                    b.ppem_y, tag_str(face.loc).c_str());
            continue;
        }
        const std::string path = bmf_path(ofn, b.ppem_y) + ".ttf";
        // Unreadable strikes were passed over above, so they do not claim their ppem and a later
        // strike of that size can still be written.
        if (!done_ppem.insert(b.ppem_y).second) {
            lprintf(log, "skipped: %s is already written by an earlier strike\n", path.c_str());
            continue;
        }
        px_font pf = base;
        pf.z.ppem = b.ppem_y;
        pf.z.asc = b.hori_asc;
        pf.z.desc = b.hori_desc;
        std::fill(done.begin(), done.end(), 0);
        uint32_t bad = 0;
        for (const idx_sub &s : sb.subs) {
            if (s.err != sbit_ok)
                continue;
            // Skipped positions count as visits too, which bounds the walk even where ranges
            // repeat the same glyphs.
            for (uint32_t g = s.first; g <= s.last && g < ng && visits < visit_cap && left > 0;
                 g++, visits++) {
                glyph_pix px;
                if (done[g] || !mapped[g])
                    continue;
                if (get_img(sb, s, uint16_t(g), sc, px, left) != sbit_ok) {
                    // Not marked done, so a later range holding the same glyph may still supply
                    // it.
                    bad++;
                    continue;
                }
                // Clamped to what is left, as the unsigned budget would otherwise wrap round to a
                // huge one.
                left -= std::min(left, px.read);
                done[g] = 1;
                if (!put_pix(px, uint16_t(g), pf.z))
                    bad++;
            }
        }
        if (bad)
            lprintf(log, "broken bitmap data: strike(ttf-%dpt): %u glyphs not read, left out\n",
                    b.ppem_y, bad);
        std::vector<sbit_img> &im = pf.z.imgs;
        if (im.empty())
            continue;
        // Ranges may bring glyphs in any order; sorting first makes the new numbers follow the
        // face's own glyph order.
        std::sort(im.begin(), im.end(),
                  [](const sbit_img &a, const sbit_img &c) { return a.gid < c.gid; });
        std::fill(nid.begin(), nid.end(), 0);
        for (size_t k = 0; k < im.size(); k++) {
            // Glyphs 5, 9 and 40 become 1, 2 and 3; 0 stays free to mean no image, which the
            // character loop below tests for.
            nid[im[k].gid] = static_cast<uint16_t>(k + 1);
            im[k].gid = static_cast<uint16_t>(k + 1);
        }
        for (uint32_t c = 0; c < 0xFFFF; c++) {
            const uint16_t g = cmap.gmap[c];
            if (g && g < ng && nid[g])
                pf.cm.push_back({static_cast<uint16_t>(c), nid[g]});
        }
        // A strike that gives no line takes its glyphs' extent.
        if (pf.z.asc == 0 && pf.z.desc == 0)
            for (const sbit_img &m : im)
                if (m.w) {
                    // Both start at 0, so the extent takes in the baseline: a lone image with by 7
                    // and h 9 gives asc 7 and desc -2.
                    pf.z.asc = std::max(pf.z.asc, m.by);
                    pf.z.desc = static_cast<int8_t>(std::min<int>(pf.z.desc, m.by - m.h));
                }
        lprintf(log, "open for output(ttf-%dpt)\n", pf.z.ppem);
        write_mem_ttf(sink, path, px_ttf(pf, cap, path, log));
        written++;
    }
    return written;
}
