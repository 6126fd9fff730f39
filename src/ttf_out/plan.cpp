#include "ttf_out/plan.h"
#include <algorithm>
#include <map>
#include <set>

namespace {
bool is_bitmap(uint32_t t)
{
    return t == tag4("bdat") || t == tag4("bloc") || t == tag4("EBDT") || t == tag4("EBLC") ||
           t == tag4("bhed");
}
}

void plan_tbl(const sfnt_face &face, bool be, bool all, tbl_plan &p, logbuf &log)
{
    const sfnt_font &f = face.font;
    p = tbl_plan{};
    p.all = all;
    auto has = [&f](uint32_t tag) { return search_tbl(f, tag) != nullptr; };
    auto add = [&p](uint32_t tag, uint32_t src) {
        p.tbldir.push_back(TBLHD{tag, 0, 0, 0});
        p.src.push_back(src);
    };
    const uint32_t dat = face.dat, loc = face.loc;
    p.bitmap_only = has(tag4("bhed")) && !has(tag4("head"));
    // The bmf files take the bitmaps of an outline font; a face without
    // outlines keeps them, or its .ttf would hold no glyphs at all.
    const TBLHD *glyf = search_tbl(f, tag4("glyf"));
    const bool keep_bitmaps = !be || !glyf || glyf->length == 0;

    // The glyphs' instructions call the functions fpgm defines and read the
    // values cvt holds; hdmx, LTSH and VDMX record what that hinting gives.
    auto hinting = [&](uint32_t tag) {
        if (!p.bitmap_only && has(tag))
            add(tag, tag);
    };
    auto if_has = [&](uint32_t tag) {
        if (has(tag))
            add(tag, tag);
    };
    // The steps below are in ascending tag order, which the directory needs.
    if (keep_bitmaps) {
        if (has(dat))
            add(tag4("EBDT"), dat);
        if (has(loc))
            add(tag4("EBLC"), loc);
    }
    hinting(tag4("LTSH"));
    add(tag4("OS/2"), tag4("OS/2"));
    hinting(tag4("VDMX"));
    add(tag4("cmap"), tag4("cmap"));
    hinting(tag4("cvt "));
    hinting(tag4("fpgm"));
    if_has(tag4("gasp"));
    if (!p.bitmap_only)
        add(tag4("glyf"), tag4("glyf"));
    hinting(tag4("hdmx"));
    add(tag4("head"), p.bitmap_only ? tag4("bhed") : tag4("head"));
    add(tag4("hhea"), tag4("hhea"));
    add(tag4("hmtx"), tag4("hmtx"));
    if (!p.bitmap_only)
        add(tag4("loca"), tag4("loca"));
    for (uint32_t t : {tag4("maxp"), tag4("name"), tag4("post")})
        add(t, t);
    hinting(tag4("prep"));
    if_has(tag4("vhea"));
    if_has(tag4("vmtx"));
    if (!all)
        return;

    // Every other table of the face, under its own tag, unless that tag is
    // taken or the table cannot stay true in the new file. A tag the
    // directory repeats is decided once.
    // Looked up in sets: a directory may hold 65,535 entries.
    std::set<uint32_t> seen(p.src.begin(), p.src.end());
    std::map<uint32_t, uint32_t> fixed;   // the fixed set's output tags and sources
    for (size_t i = 0; i < p.tbldir.size(); i++)
        fixed.emplace(p.tbldir[i].tag, p.src[i]);
    for (const TBLHD &e : f.dir) {
        const uint32_t t = e.tag;
        if (!seen.insert(t).second)
            continue;
        const std::string tag = tag_str(t);
        const auto taken = fixed.find(t);
        if (is_bitmap(t) && !keep_bitmaps)
            continue;   // the bitmaps go to the bmf files
        if (t == tag4("DSIG"))
            lprintf(log, "left out table[DSIG]: the changed tables break its signature\n");
        else if (taken != fixed.end())
            lprintf(log, "left out table[%s]: %s is carried as %s\n", tag.c_str(),
                    tag_str(taken->second).c_str(), tag.c_str());
        else
            add(t, t);
    }
    std::vector<size_t> ord(p.tbldir.size());
    for (size_t i = 0; i < ord.size(); i++)
        ord[i] = i;
    std::stable_sort(ord.begin(), ord.end(),
                     [&p](size_t a, size_t b) { return p.tbldir[a].tag < p.tbldir[b].tag; });
    tbl_plan q;
    q.bitmap_only = p.bitmap_only;
    q.all = p.all;
    for (size_t i : ord) {
        q.tbldir.push_back(p.tbldir[i]);
        q.src.push_back(p.src[i]);
    }
    p = q;
}
