#include "bmf_out/strike_walk.h"
#include <algorithm>
#include "bdf_out/bdf_file.h"

namespace {
// Takes an index subtable as read_idx checked it, once, before the walk: a
// range whose tables do not lie inside bloc is passed over whole.
// A pair of formats that is not read is reported as such whatever its tables
// hold, once its header could be read.
rng_info read_rng(const strike_bits &sb, uint32_t k, logbuf &log)
{
    const idx_sub &x = sb.subs[k];
    rng_info r{};
    r.g = glyph_rng{x.first, x.last};
    r.ifmt = x.ifmt;
    r.imgfmt = x.imgfmt;
    r.sub = k;
    if (x.err != sbit_range && x.head && !pair_ok(x.ifmt, x.imgfmt)) {
        r.kind = rk_other;
        return r;
    }
    switch (x.err) {
    case sbit_ok:
        r.kind = rk_any;
        break;
    case sbit_fmt:
        r.kind = rk_other;
        break;
    case sbit_range:
        r.kind = rk_none;   // covers no glyph
        break;
    default:
        bits_warn(log, "index subtable of glyphs %u-%u outside bloc\n", r.g.first, r.g.last);
        r.kind = rk_none;
        break;
    }
    return r;
}

// A range of a pair of index and image formats that is not read.
void say_unsupported(walk_st &s, const rng_info &r)
{
    lprintf(s.r.log, "not supported bitmap format %02x-%02x\n", r.ifmt, r.imgfmt);
}

// A glyph of any format, with the image budget charged what its decode reads.
void export_any(walk_st &s, const rng_info &r, uint16_t c, uint16_t g)
{
    // Once the budget is spent the rest is passed over, without a line for
    // each glyph's damage.
    if (s.o.b.spent || s.o.halt)
        return;
    glyph_pix px;
    // A composite stops placing components once it would spend the budget.
    const sbit_err e = get_img(s.w.sb, s.w.sb.subs[r.sub], g, s.sc, px, s.o.b.left);
    if (e == sbit_none)
        return;
    if (e == sbit_fmt) {
        say_unsupported(s, r);
        return;
    }
    if (e == sbit_bdat) {
        bits_warn(s.r.log, "image of glyph %u outside bdat\n", g);
        return;
    }
    if (e != sbit_ok) {
        bits_warn(s.r.log, "glyph %u: %s\n", g, sbit_msg(e));
        return;
    }
    for (int i = 0; px.warn && i < bw_count; i++)
        if (px.warn & (1 << i))
            bits_warn(s.r.log, "glyph %u: %s\n", g, warn_msg(i));
    if (spend(s.o, px.read, s.r.log))
        put_glyph(s.o, c, px, s.r.log);
}

void match(walk_st &s, const rng_info &r, uint16_t c, uint16_t g)
{
    switch (r.kind) {
    case rk_none:
        break;
    case rk_other:
        say_unsupported(s, r);
        break;
    case rk_any:
        export_any(s, r, c, g);
        break;
    }
}

// The index subtables a strike's walk can reach, and those its composites
// look components up in, read into w in array order; the others are read
// for their lines alone. A strike's storage then grows with its mapped
// glyphs and the match cap, not with its index entries: millions of
// entries over a few glyphs once took gigabytes on every thread.
void read_kept(rdr bloc, rdr bdat, const bst_info &b, const code_list &cl, strike_work &w,
               logbuf &log)
{
    strike_bits &sb = w.sb;
    strike_head(b, bdat, sb);
    w.rngs.clear();
    w.gr.clear();
    constexpr uint32_t none = UINT32_MAX;

    // First pass: each entry's lines, how many ranges cover each mapped
    // glyph, and by glyph the first working subtable that holds it.
    const size_t G = cl.glyph.size();
    std::vector<uint32_t> &cnt = w.cnt, &own = w.own, &nxt = w.nxt, &need = w.need;
    cnt.assign(G + 1, 0);
    w.ok_rng.clear();
    w.ok_ent.clear();
    bool comp = false;
    idx_sub x;
    for (uint32_t k = 0; k < b.nsub; k++) {
        read_ent(bloc, b, k, x);
        sb.subs.assign(1, x);
        read_rng(sb, 0, log);
        if (x.err == sbit_ok) {
            comp = comp || x.imgfmt == 8 || x.imgfmt == 9;
            w.ok_rng.push_back(glyph_rng{x.first, x.last});
            w.ok_ent.push_back(k);
        }
        if (x.first <= x.last) {
            const size_t lo = cl.below[x.first], hi = cl.below[uint32_t(x.last) + 1];
            if (lo < hi) {
                cnt[lo]++;
                cnt[hi]--;
            }
        }
    }
    sb.subs.clear();
    for (size_t d = 1; d < G; d++)
        cnt[d] += cnt[d - 1];
    // Only composites look glyphs up by id: a strike without them needs no
    // table of 65,536 owners (two of them, a quarter MiB each, written
    // afresh for every strike).
    if (comp) {
        own.assign(65536, none);
        claim_reset(nxt);
        for (size_t n = 0; n < w.ok_rng.size(); n++)
            claim_range(nxt, own, w.ok_rng[n].first, w.ok_rng[n].last, w.ok_ent[n]);
    }

    // The glyphs the walk reaches before the match cap, as build_idx finds
    // them; of the glyph it stops in, only the ranges it gets to.
    need.assign(G + 1, 0);   // then how many below each place
    uint64_t total = 0, cut_left = UINT64_MAX;
    size_t cut = G;   // the glyph the walk stops in, if it does
    for (size_t n = 0; n < cl.code.size(); n++) {
        const uint32_t d = cl.dg[n];
        if (total + cnt[d] >= strike_match_cap) {
            if (!need[d]) {
                cut = d;
                cut_left = strike_match_cap - total;
            }
            break;
        }
        total += cnt[d];
        need[d] = 1;
    }
    for (size_t d = 0, run = 0; d <= G; d++) {
        const uint32_t here = d < G ? need[d] : 0;
        need[d] = uint32_t(run);
        run += here;
    }

    // Second pass: the entries kept, read again, quietly.
    std::vector<uint8_t> keep(b.nsub, 0);
    if (comp)
        for (uint32_t k : own)
            if (k != none)
                keep[k] = 1;
    for (uint32_t k = 0; k < b.nsub; k++) {
        read_ent(bloc, b, k, x);
        if (x.first > x.last)
            continue;
        const size_t lo = cl.below[x.first], hi = cl.below[uint32_t(x.last) + 1];
        if (need[hi] > need[lo])
            keep[k] = 1;
        // The glyph the walk stops in: its first ranges, up to the cap.
        if (lo <= cut && cut < hi && cut_left > 0) {
            keep[k] = 1;
            cut_left--;
        }
    }
    std::vector<uint32_t> at;   // the kept entries, ascending: a place's entry
    logbuf quiet;
    for (uint32_t k = 0; k < b.nsub; k++) {
        if (!keep[k])
            continue;
        read_ent(bloc, b, k, x);
        sb.subs.push_back(x);
        at.push_back(k);
        w.rngs.push_back(read_rng(sb, uint32_t(sb.subs.size() - 1), quiet));
        w.gr.push_back(w.rngs.back().g);
    }
    if (comp) {
        sb.own.assign(65536, none);
        for (uint32_t g = 0; g < 65536; g++)
            if (own[g] != none)
                sb.own[g] = uint32_t(std::lower_bound(at.begin(), at.end(), own[g]) - at.begin());
    }
}
}

bool begin_strike(walk_st &s, uint32_t i)
{
    const rdr bloc = s.j.bloc;
    bst_info b;
    rd_bst(bloc, i, b);   // i < n: the table lies inside bloc
    const uint32_t nsub = b.nsub;
    const uint8_t ppem = b.ppem_y;
    if (!array_in_bloc(bloc, b)) {
        bits_warn(s.r.log, "index array of strike(bmf-%dpt) outside bloc\n",
                ppem);
        return false;
    }
    strike_work &w = s.w;
    w.nsub = nsub;
    w.ppem = ppem;
    w.bf.to_file = s.j.bmf;
    open_bmf(w.bf, s.j.sink, s.j.nm, s.j.hashsize, ppem, s.j.ofn, s.r.log);
    if (s.j.bdf) {
        bdf_begin(w.bdf,
                  bdf_head{.family = s.j.nm.family,
                           .style = s.j.nm.style,
                           .copyright = s.j.nm.copyright,
                           .size = ppem,
                           .ascent = b.hori_asc,
                           .descent = -b.hori_desc},
                  s.j.codes.code.size());
        if (b.depth > 1 && depth_ok(b.depth))
            lprintf(s.r.log, "grey strike(bdf-%dpt) written one bit a pixel, dark where the "
                             "level is 4 or more\n", ppem);
    }
    if (!depth_ok(b.depth))
        bits_warn(s.r.log, "strike(bmf-%dpt) of bitDepth %u, read as 1 bit\n", ppem, b.depth);
    read_kept(bloc, s.j.bdat, b, s.j.codes, w, s.r.log);
    build_idx(w.ix, w.gr, s.j.codes, strike_match_cap);
    return true;
}

uint64_t walk_codes(walk_st &s, size_t n0, size_t n1)
{
    const code_list &cl = s.j.codes;
    const strike_idx &ix = s.w.ix;
    uint64_t matches = 0;
    for (size_t n = n0; n < std::min(n1, ix.ncodes) && !s.o.halt; n++) {
        const uint32_t d = cl.dg[n];
        const uint16_t c = cl.code[n], g = cl.glyph[d];
        for (uint32_t e = ix.off[d]; e < ix.off[d + 1]; e++) {
            match(s, s.w.rngs[ix.ent[e]], c, g);
            if (++matches == strike_match_cap) {
                bits_warn(s.r.log, "too many overlapping ranges in "
                                 "strike(bmf-%dpt), rest passed over\n", s.w.ppem);
                return matches;
            }
        }
    }
    return matches;
}

void end_strike(walk_st &s, uint64_t matches)
{
    close_bmf(s.w.bf, s.j.nm, s.r.out);
    if (s.j.bdf)
        write_bdf(s.j.sink, s.w.bdf, bdf_path(bmf_path(s.j.ofn, s.w.ppem)),
                  s.w.bdf_out, s.r.bdf_out, s.r.log);
    s.r.work = 65536 + s.w.nsub + matches;
}

walk_out strike_out(const strike_job &j, strike_work &w, img_budget b)
{
    return walk_out{.file = &w.bf, .bdf = j.bdf ? &w.bdf : nullptr, .recs = j.bmf, .b = b};
}

void do_strike(const strike_job &j, strike_work &w, img_scratch &sc, uint32_t i, img_budget &b,
               strike_res &r)
{
    r = strike_res{};
    walk_st s{j, w, sc, r, strike_out(j, w, b)};
    try {
        if (begin_strike(s, i))
            end_strike(s, walk_codes(s, 0, SIZE_MAX));
    } catch (...) {
        of_drop(w.bf.out);
        of_drop(w.bdf_out);
        if (r.out >= 0)
            j.sink.abandon(r.out);   // a BDF that failed after its bmf file closed
        r.out = -1;
        r.err = std::current_exception();
    }
    r.img_used = s.o.used;
    r.img_spent = s.o.b.spent;
    b = s.o.b;
}
