#include "ttf_out/emit.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include "base/quit.h"
#include "platform/byteord.h"
#include "sfnt_in/face_info.h"
#include "ttf_out/cmap_wrap.h"
#include "ttf_out/hmetrics.h"
#include "ttf_out/tbl_write.h"
#include "ttf_out/name_win.h"
#include "ttf_out/os2.h"
#include "ttf_out/os2_face.h"

// Copies table t straight into the output's window, a piece at a time up to
// the window's end, so a table of any size takes the same fixed memory and
// gets the checksum one large buffer would give. Every piece starts on a
// word, since every table does and the window is whole words.
static void copy_tbl(const sfnt_font &f, ttf_out &o, TBLHD *e, const TBLHD &t, bool clear_adj)
{
    constexpr uint64_t adj_at = 8, adj_len = 4;
    if (clear_adj && t.length < 12)
        broken_tbl(t.tag);   // no room for checkSumAdjustment
    uint32_t sum = 0;
    for (uint64_t done = 0; done < t.length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(t.length - done, of_space(o.out)));
        unsigned char *w = of_room(o.out);
        if (!tbl_read(f, t, done, n, w))
            broken_tbl(t.tag);
        if (clear_adj && done < adj_at + adj_len && done + n > adj_at) {
            // The adjustment may straddle two pieces.
            const uint64_t a = std::max(done, adj_at), b = std::min(done + n, adj_at + adj_len);
            std::memset(w + (a - done), 0, b - a);
        }
        const uint32_t p = pad_zero(w, n);
        sum += sumB32(w, p);
        if (!of_add(o.out, p))
            quit(ttf_write_err);
        done += n;
    }
    place_tbl(o, e, sum, t.length);
}

// A copied table that an outline face lacks ends the run with the plain
// "not found table", as it always has; every other missing table is named.
static const TBLHD &find_or_quit(const sfnt_font &f, uint32_t tag, bool named = true)
{
    const TBLHD *t = search_tbl(f, tag);
    if (!t)
        quit(named ? missing_tbl(tag) : "not found table");
    return *t;
}

// A version 0.5 maxp is its first 6 bytes, whatever padding follows them.
static void copy_maxp(const sfnt_font &f, ttf_out &o, TBLHD *e, const TBLHD &t)
{
    constexpr uint32_t v05 = 0x00005000, v05_len = 6;
    unsigned char h[4];
    if (t.length > v05_len && tbl_read(f, t, 0, 4, h) && get_be32(h) == v05) {
        TBLHD cut = t;
        cut.length = v05_len;
        copy_tbl(f, o, e, cut, false);
        return;
    }
    copy_tbl(f, o, e, t, false);
}

// Writes a table made here; t gets room for its padding.
static void write_made(ttf_out &o, TBLHD *e, std::vector<unsigned char> &t)
{
    const size_t len = t.size();
    // A face of no glyphs has an hmtx of no bytes; the padding and the write
    // still get storage that exists.
    t.resize(pad4(len) + 4);
    ttf_write(o, t.data(), set_tbl(o, e, t.data(), len));
}

// The least the output's size can be, from the plan: the directory and the
// tables copied whole. What is left (the cmap, a made OS/2, hhea or hmtx,
// a cut maxp) is below 330 KB, and place_tbl checks it as it is written.
static uint64_t least_size(const sfnt_font &f, const tbl_plan &p)
{
    std::map<uint32_t, uint32_t> len;   // the first entry of each tag
    for (const TBLHD &e : f.dir)
        len.emplace(e.tag, e.length);
    uint64_t n = 12 + 16 * uint64_t(p.tbldir.size());
    for (size_t i = 0; i < p.tbldir.size(); i++) {
        const uint32_t tag = p.tbldir[i].tag;
        const auto it = len.find(p.src[i]);
        if (it == len.end() || tag == tag4("cmap") || (tag == tag4("maxp") && p.bitmap_only))
            continue;
        n += pad4(it->second);
    }
    return n;
}

void emit_ttf(const sfnt_face &face, const cmap_choice &cm, tbl_plan &p, ofile &out,
              glyphwain::sink &sink, const std::string &ofn, logbuf &log)
{
    const sfnt_font &f = face.font;
    lprintf(log, "open for output(ttf)\n");
    // Sized before a byte is written: many entries over one large table
    // would otherwise fill gigabytes before the offsets run out.
    if (p.tbldir.size() > 0xFFFF || least_size(f, p) > UINT32_MAX)
        quit(ttf_large_err);
    const std::string path = ofn + ".ttf";
    if (const int e = of_open(out, sink, path, ttf_mime))
        quit_open(e, "ttf", path);
    ttf_out o{out, 12 + 16 * uint64_t(p.tbldir.size())};
    if (!of_skip(out, o.wpos))
        quit(ttf_write_err);

    hmetrics hm;   // made once, for both tables, when the face lacks them
    bool hm_made = false;
    // A face without OS/2 gets one made from the tables written after it
    // (the cmap's codes among them): its place is kept, and it is filled in
    // once they are out.
    TBLHD *made_os2 = nullptr;
    uint32_t head_src = 0;
    cmap_span codes;
    for (size_t i = 0; i < p.tbldir.size(); i++) {
        TBLHD *e = &p.tbldir[i];
        const uint32_t tag = e->tag, src = p.src[i];
        if (tag == tag4("OS/2")) {
            lprintf(log, "OS/2\n");
            if (const TBLHD *t = search_tbl(f, tag)) {
                copy_tbl(f, o, e, *t, false);
            } else {
                unsigned char os2[pad4(os2_len)] = {};
                ttf_write(o, os2, set_tbl(o, e, os2, os2_len));
                made_os2 = e;
            }
        } else if (tag == tag4("cmap")) {
            lprintf(log, "cmap\n");
            codes = wrap_cmap(face, cm, o, e, p.all, log);
        } else if (tag == tag4("head")) {
            lprintf(log, "head\n");
            head_src = src;
            copy_tbl(f, o, e, find_or_quit(f, src), true);
        } else if (tag == tag4("name")) {
            lprintf(log, "name\n");
            const TBLHD &t = find_or_quit(f, tag);
            std::vector<unsigned char> win;
            if (tbl_in_file(f, t)) {
                const tbl_data d = load_whole(f, tag);
                win = add_win_names(d.r);
            }
            if (win.empty())
                copy_tbl(f, o, e, t, false);
            else
                write_made(o, e, win);
        } else if (tag == tag4("EBDT") || tag == tag4("EBLC")) {
            lprintf(log, "%s\n", tag_str(tag).c_str());
            copy_tbl(f, o, e, find_or_quit(f, src), false);
        } else if (p.bitmap_only && (tag == tag4("hhea") || tag == tag4("hmtx")) &&
                   !search_tbl(f, tag)) {
            lprintf(log, "copytbl[%s]\n", tag_str(tag).c_str());
            if (!hm_made) {
                make_hmetrics(face, hm);
                hm_made = true;
            }
            write_made(o, e, tag == tag4("hhea") ? hm.hhea : hm.hmtx);
        } else {
            lprintf(log, "copytbl[%s]\n", tag_str(tag).c_str());
            // A bitmap-only face names every table it lacks.
            const TBLHD &t = find_or_quit(f, src, p.bitmap_only);
            if (tag == tag4("maxp") && p.bitmap_only)
                copy_maxp(f, o, e, t);
            else
                copy_tbl(f, o, e, t, false);
        }
    }
    if (made_os2) {
        std::vector<unsigned char> t = make_os2(face_os2(face, head_src, hm, codes));
        t.resize(pad4(os2_len), 0);
        made_os2->checkSum = sumB32(t.data(), t.size());
        if (!of_flush(out) || !of_put(out, t.data(), t.size(), made_os2->offset))
            quit(ttf_write_err);
    }
}
