#include "bmf_out/strike.h"
#include <algorithm>
#include <cstdio>
#include <vector>
#include "bmf_out/bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "bmf_out/strike_idx.h"
#include "run/run.h"
#include "run/state.h"

namespace {
// bloc: header, bitmapSizeTable, indexSubTableArray entry, index subtable.
constexpr int bloc_num_sizes = 4, bloc_sizes = 8;
constexpr int bst_len = 48, bst_array_off = 0, bst_num_sub = 8, bst_ppem_y = 45;
constexpr int ista_len = 8, ista_first = 0, ista_last = 2, ista_add_off = 4;
constexpr int ish_index_fmt = 0, ish_image_fmt = 2, ish_image_off = 4, ish_body = 8;
constexpr int f2_image_size = 8, f2_metrics = 12;
constexpr int big_metrics_len = 8;

// bigGlyphMetrics: height, width, horiBearingX, horiBearingY, horiAdvance,
// vertBearingX, vertBearingY, vertAdvance.
struct big_metrics {
    uint8_t h, w;
    int8_t bx, by;
    uint8_t ha, va;
};

bool rd_metrics(rdr r, uint64_t off, big_metrics &m)
{
    return rd_has(r, off, big_metrics_len) && rd_u8(r, off, m.h) && rd_u8(r, off + 1, m.w) &&
           rd_i8(r, off + 2, m.bx) && rd_i8(r, off + 3, m.by) && rd_u8(r, off + 4, m.ha) &&
           rd_u8(r, off + 7, m.va);
}

enum rng_kind { rk_none, rk_fmt25, rk_fmt17, rk_other };

struct rng_info {
    glyph_rng g;
    rng_kind kind;
    uint16_t ifmt, imgfmt;
    uint32_t image_off;   // imageDataOffset, into bdat
    uint64_t body;        // the index subtable's body, in bloc
    uint32_t image_size;  // format 2
    big_metrics m;        // format 2
};

struct strike_ctx {
    rdr bloc, bdat;
    std::vector<rng_info> rngs;
    std::vector<glyph_rng> gr;
    strike_idx ix;
    uint64_t img_left;   // of the image bytes the walk may still read
    bool img_spent;      // img_left ran out: no more records
};

// Reads and checks an index subtable once, before the walk: a supported
// range whose tables do not lie inside bloc is passed over whole.
rng_info read_rng(rdr bloc, uint64_t array_off, uint32_t k)
{
    rng_info r{};
    uint32_t add = 0;
    const uint64_t e = array_off + uint64_t(ista_len) * k;
    rd_u16(bloc, e + ista_first, r.g.first);
    rd_u16(bloc, e + ista_last, r.g.last);
    rd_u32(bloc, e + ista_add_off, add);
    if (r.g.first > r.g.last)
        return r;
    const uint64_t sub = array_off + add;
    r.body = sub + ish_body;
    bool ok = rd_u16(bloc, sub + ish_index_fmt, r.ifmt) &&
              rd_u16(bloc, sub + ish_image_fmt, r.imgfmt) &&
              rd_u32(bloc, sub + ish_image_off, r.image_off);
    if (ok && r.ifmt == 2 && r.imgfmt == 5) {
        ok = rd_u32(bloc, sub + f2_image_size, r.image_size) &&
             rd_metrics(bloc, sub + f2_metrics, r.m);
        r.kind = rk_fmt25;
    } else if (ok && r.ifmt == 1 && r.imgfmt == 7) {
        // One offset per glyph and one behind the last, which ends its data.
        ok = rd_has(bloc, r.body, 4 * (uint64_t(r.g.last - r.g.first) + 2));
        r.kind = rk_fmt17;
    } else {
        r.kind = rk_other;
    }
    if (!ok) {
        std::printf("broken bitmap data: index subtable of glyphs %u-%u outside bloc\n",
                    r.g.first, r.g.last);
        r.kind = rk_none;
    }
    return r;
}

void export_glyph(strike_ctx &s, uint16_t c, uint64_t img_pos, const big_metrics &m, uint16_t g)
{
    rdr img;
    if (!rd_sub(s.bdat, img_pos, img_bytes(m.w, m.h), img)) {
        std::printf("broken bitmap data: image of glyph %u outside bdat\n", g);
        return;
    }
    if (s.img_spent)
        return;
    if (img.n > s.img_left) {
        std::printf("broken bitmap data: images read too often, the rest passed over\n");
        s.img_spent = true;
        return;
    }
    s.img_left -= img.n;
    if (put_slot(c))
        add_rec(bmp2bmf(img, m.w, m.h, m.bx, m.by, m.ha, m.va, rec_room()));
}

void match(strike_ctx &s, const rng_info &r, uint16_t c, uint16_t g)
{
    const uint64_t k = g - r.g.first;
    switch (r.kind) {
    case rk_none:
        break;
    case rk_other:
        std::printf("not supported bitmap format %02x-%02x\n", r.ifmt, r.imgfmt);
        break;
    case rk_fmt25:
        export_glyph(s, c, uint64_t(r.image_off) + k * r.image_size, r.m, g);
        break;
    case rk_fmt17: {
        uint32_t o0 = 0, o1 = 0;
        rd_u32(s.bloc, r.body + 4 * k, o0);
        rd_u32(s.bloc, r.body + 4 * k + 4, o1);
        if (o0 == o1)
            break;   // the format's mark of a glyph without an image
        const uint64_t pos = uint64_t(r.image_off) + o0;
        big_metrics m;
        if (!rd_metrics(s.bdat, pos, m)) {
            std::printf("broken bitmap data: image of glyph %u outside bdat\n", g);
            break;
        }
        export_glyph(s, c, pos + big_metrics_len, m, g);
        break;
    }
    }
}

// Returns the work done, for walk_budget.
uint64_t do_strike(strike_ctx &s, uint32_t i)
{
    const uint64_t st = bloc_sizes + uint64_t(bst_len) * i;
    uint32_t array_off = 0, nsub = 0;
    uint8_t ppem = 0;
    rd_u32(s.bloc, st + bst_array_off, array_off);
    rd_u32(s.bloc, st + bst_num_sub, nsub);
    rd_u8(s.bloc, st + bst_ppem_y, ppem);
    if (!rd_has(s.bloc, array_off, uint64_t(ista_len) * nsub)) {
        std::printf("broken bitmap data: index array of strike(bmf-%dpt) outside bloc\n", ppem);
        return 0;
    }
    open_bmf(ppem);
    s.rngs.clear();
    s.gr.clear();
    for (uint32_t k = 0; k < nsub; k++) {
        s.rngs.push_back(read_rng(s.bloc, array_off, k));
        s.gr.push_back(s.rngs.back().g);
    }
    const strike_idx &ix = s.ix;
    build_idx(s.ix, s.gr, gmap, strike_match_cap);
    uint64_t matches = 0;
    for (uint32_t c = 0; c <= ix.last_code; c++) {
        const uint16_t g = gmap[c];
        if (!g)
            continue;
        for (uint32_t j = ix.off[g]; j < ix.off[g + 1]; j++) {
            match(s, s.rngs[ix.ent[j]], static_cast<uint16_t>(c), g);
            if (++matches == strike_match_cap) {
                std::printf("broken bitmap data: too many overlapping ranges in "
                            "strike(bmf-%dpt), rest passed over\n", ppem);
                c = ix.last_code;
                break;
            }
        }
    }
    close_bmf();
    return 65536 + nsub + matches;
}
}

void walk_strikes()
{
    if (!search_tbl(ifp, tag4("bloc"), hdbuf))
        quit("not found table[bloc]");
    const TBLHD bl = tbl_ent(hdbuf);
    if (!search_tbl(ifp, tag4("bdat"), hdbuf))
        quit("not found table[bdat]");
    const TBLHD bd = tbl_ent(hdbuf);
    // Both tables whole, bdat right behind bloc.
    if (!tbl_in_file(bl))
        broken_tbl(bl.tag);
    if (!tbl_in_file(bd))
        broken_tbl(bd.tag);
    unsigned char *m = tbl_room(size_t(bl.length) + bd.length);
    if (!tbl_read(ifp, bl, 0, bl.length, m))
        broken_tbl(bl.tag);
    if (!tbl_read(ifp, bd, 0, bd.length, m + bl.length))
        broken_tbl(bd.tag);
    strike_ctx s{rdr{m, bl.length}, rdr{m + bl.length, bd.length}, {}, {}, {},
                 img_read_factor * bd.length + img_read_slack, false};

    uint32_t ns;
    if (!rd_u32(s.bloc, bloc_num_sizes, ns))
        broken_tbl(bl.tag);
    const uint64_t fit = (s.bloc.n - bloc_sizes) / bst_len;
    if (ns > fit)
        std::printf("broken bitmap data: %llu of %u strikes lie outside bloc\n",
                    static_cast<unsigned long long>(ns - fit), ns);
    uint64_t work = 0;
    for (uint32_t i = 0; i < ns && i < fit; i++) {
        if (work >= walk_budget) {
            std::printf("broken bitmap data: too much work, %llu of %u strikes passed over\n",
                        static_cast<unsigned long long>(std::min<uint64_t>(ns, fit) - i), ns);
            break;
        }
        work += do_strike(s, i);
    }
}
