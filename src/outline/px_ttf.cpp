/*
 * Builds a complete TrueType file in memory from one bitmap strike. A whole number of font units
 * per pixel is chosen first, and every metric and outline point is scaled by it. Each bitmap is
 * then traced and appended to glyf while advances, bearings and the font box are gathered; the
 * remaining tables are made from those sums, so they have to come after the glyph loop.
 */
#include "outline/px_ttf.h"
#include <algorithm>
#include <cstdlib>
#include "base/quit.h"
#include "classic/ttf_tables.h"
#include "outline/glyf.h"
#include "outline/trace.h"
#include "platform/byteord.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/mem_sfnt.h"

namespace
{
constexpr int upem_near = 2048;
constexpr int coord_max = 32767; // glyf coordinates are 16-bit
constexpr int head_loc_fmt = 50, hhea_min_lsb = 12, hhea_min_rsb = 14, hhea_max_extent = 16;
constexpr int maxp10_len = 32;

// Units a pixel: 2048 / size, fewer when the face reaches so far from the
// origin that a coordinate would pass 16 bits.
int units_per_px(const px_font &f)
{
    const sbit_size &z = f.z;
    // Starting at 1 keeps the division below defined for a strike with no extent.
    int ext = std::max({1, std::abs(int(z.asc)), std::abs(int(z.desc)), f.gap});
    for (const sbit_img &m : z.imgs)
        ext = std::max({ext, int(m.adv), std::abs(int(m.bx)), std::abs(m.bx + m.w),
                        std::abs(int(m.by)), std::abs(m.by - m.h)});
    // At 12 ppem 2048 / 12 gives 170 units. If something reaches 200 pixels, 32767 / 200 = 163
    // wins instead.
    return std::max(1, std::min(upem_near / std::max<int>(1, z.ppem), coord_max / ext));
}

std::vector<unsigned char> maxp10(uint16_t glyphs, const glyf_tbl &g)
{
    std::vector<unsigned char> t(maxp10_len, 0);
    put_be32(&t[0], 0x00010000);
    put_be16(&t[4], glyphs);
    put_be16(&t[6], g.max_pts);
    put_be16(&t[8], g.max_cont);
    put_be16(&t[14], 2); // maxZones: no instructions use the twilight zone, 2 as usual
    return t;
}

// Smoothing below and above the native size; none at it, where the
// outlines fall on whole pixels and the strike stands in for them anyway.
std::vector<unsigned char> gasp(int ppem)
{
    constexpr uint16_t smooth = 0x0002 | 0x0008; // GASP_DOGRAY, symmetric smoothing
    std::vector<std::pair<uint16_t, uint16_t>> r;
    // Each range runs up to and including its ppem, in ascending order: 12 gives 11 smooth, 12
    // plain, 0xFFFF smooth. At 1 ppem the first range would end at 0, so it is left out.
    if (ppem > 1)
        r.emplace_back(uint16_t(ppem - 1), smooth);
    r.emplace_back(uint16_t(ppem), 0);
    r.emplace_back(uint16_t(0xFFFF), smooth);
    std::vector<unsigned char> t(4 + 4 * r.size());
    put_be16(&t[0], 1);
    put_be16(&t[2], static_cast<uint16_t>(r.size()));
    for (size_t i = 0; i < r.size(); i++) {
        put_be16(&t[4 + 4 * i], r[i].first);
        put_be16(&t[6 + 4 * i], r[i].second);
    }
    return t;
}
} // namespace

std::vector<unsigned char> px_ttf(const px_font &f, uint64_t cap, const std::string &path,
                                  logbuf &log)
{
    const sbit_size &z = f.z;
    const int px = units_per_px(f);
    const size_t ng = z.imgs.size() + 1;
    cls_face t;
    // The em is a multiple of the pixel size rather than a fixed 2048, so pixel edges stay on
    // whole units: 170 * 12 = 2040.
    t.upem = static_cast<uint16_t>(px * z.ppem);
    t.px = px;
    t.style = f.style;
    t.low_ppem = z.ppem;
    t.asc = z.asc * px;
    t.desc = z.desc * px;
    t.gap = f.gap * px;
    t.adv.assign(ng, 0);
    t.lsb.assign(ng, 0);

    glyf_tbl g;
    glyf_box none;
    // Must come first: it takes glyph 0, so that z.imgs[i] becomes glyph i + 1 here, in adv and
    // lsb, and in the cmap.
    add_glyph(g, px_outline{}, none); // .notdef
    bool any = false;
    int min_rsb = 0;
    trace_scratch sc;
    px_outline o;
    for (size_t i = 0; i < z.imgs.size(); i++) {
        const sbit_img &m = z.imgs[i];
        trace_px(px_img{z.bits.data() + m.at, sbit_row_bytes(m.w), m.w, m.h}, sc, o);
        // Traced points count from the bitmap's lower left corner; bx and by - h move them to the
        // glyph origin before scaling. With bx 1, x 3 and 170 units a pixel, the result is 680.
        for (px_pt &p : o.pts)
            p = px_pt{(m.bx + p.x) * px, (m.by - m.h + p.y) * px};
        glyf_box b;
        if (!add_glyph(g, o, b)) {
            lprintf(log, "%s: glyph %u has more outline points than a glyph holds: left without outline\n",
                    path.c_str(), unsigned(i + 1));
            // The failed call appended nothing, so an empty glyph fills the slot; without it,
            // later loca entries would shift by one.
            add_glyph(g, px_outline{}, b);
        }
        // Checked after each glyph, so an oversized face stops the run early instead of after all
        // its outlines are built.
        if (g.glyf.size() + z.bits.size() > cap) {
            std::string msg = "outlines of ";
            quit(msg.append(path).append(" too large"));
        }
        t.adv[i + 1] = static_cast<uint16_t>(m.adv * px);
        // Glyphs without an outline have a zero box and must not pull the font box or the smallest
        // right bearing towards 0.
        if (b.xmax > b.xmin) {
            t.lsb[i + 1] = static_cast<int16_t>(b.xmin);
            t.xmin = any ? std::min(t.xmin, b.xmin) : b.xmin;
            t.ymin = any ? std::min(t.ymin, b.ymin) : b.ymin;
            t.xmax = any ? std::max(t.xmax, b.xmax) : b.xmax;
            t.ymax = any ? std::max(t.ymax, b.ymax) : b.ymax;
            min_rsb = any ? std::min(min_rsb, t.adv[i + 1] - b.xmax) : t.adv[i + 1] - b.xmax;
            any = true;
        }
    }
    t.symbol = f.symbol;
    // The first and last entries are the code range only because f.cm is ascending.
    t.first_code = f.cm.empty() ? 0 : f.cm.front().code;
    t.last_code = f.cm.empty() ? 0 : f.cm.back().code;

    std::vector<unsigned char> head = cls_head(t);
    // Matches the 32-bit offsets that loca_long writes.
    put_be16(&head[head_loc_fmt], 1);
    std::vector<unsigned char> hhea = cls_hhea(t);
    // Each outlined glyph's left bearing is its own xmin, so the smallest bearing is the font's
    // xmin, and the largest extent, bearing plus width, is its xmax.
    put_be16(&hhea[hhea_min_lsb], static_cast<uint16_t>(any ? t.xmin : 0));
    put_be16(&hhea[hhea_min_rsb], static_cast<uint16_t>(min_rsb));
    put_be16(&hhea[hhea_max_extent], static_cast<uint16_t>(any ? t.xmax : 0));

    std::string size(1, ' ');
    size += std::to_string(z.ppem);
    std::vector<mem_tbl> tbls;
    tbls.push_back({tag4("EBDT"), {}});
    tbls.push_back({tag4("EBLC"), {}});
    // Both tables are filled together, so their empty entries are pushed beforehand.
    build_sbits({z}, tbls[0].data, tbls[1].data);
    tbls.push_back({tag4("OS/2"), cls_os2(t)});
    tbls.push_back({tag4("cmap"), make_cmap4(f.symbol ? 0 : 1, f.cm)});
    tbls.push_back({tag4("gasp"), gasp(z.ppem)});
    // Moving the bytes out is fine here: loca and maxp below need only the offsets and maxima left
    // in g.
    tbls.push_back({tag4("glyf"), std::move(g.glyf)});
    tbls.push_back({tag4("head"), std::move(head)});
    tbls.push_back({tag4("hhea"), std::move(hhea)});
    tbls.push_back({tag4("hmtx"), cls_hmtx(t)});
    tbls.push_back({tag4("loca"), loca_long(g)});
    tbls.push_back({tag4("maxp"), maxp10(static_cast<uint16_t>(ng), g)});
    tbls.push_back({tag4("name"),
                    cls_name(t, f.fam_mac + size, f.mac_enc,
                             f.fam_uni + std::u16string(size.begin(), size.end()))});
    tbls.push_back({tag4("post"), cls_post(t)});
    return build_sfnt(std::move(tbls));
}
