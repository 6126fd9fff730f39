#include "classic/export.h"
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "bdf_out/bdf.h"
#include "bdf_out/bdf_file.h"
#include "bmf_out/bmf.h"
#include "bmf_out/glyph.h"
#include "bmf_out/phase.h"
#include "classic/font_load.h"
#include "classic/macuni.h"
#include "classic/names.h"
#include "classic/nfnt.h"

namespace {
// One font read for its export: the strikes that share its resource share it.
struct loaded : cls_font {
    uint64_t off = UINT64_MAX;   // the resource it was read from
    uint32_t len = 0;
    bool ok = false;
};

void put_name(char *dst, const std::string &s)
{
    const size_t n = std::min<size_t>(s.size(), 255);
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

// Reads strike s's font into l, unless l holds it already.
void load(const inp_file &in, const classic_strike &s, const code_map &map, loaded &l,
          logbuf &log)
{
    if (l.off == s.off && l.len == s.len)
        return;
    l = loaded{};
    l.off = s.off;
    l.len = s.len;
    l.ok = load_font(in, s, map, l, log);
}

// What the first reading found of a resource.
struct strike_plan {
    bool ok = false;    // the font can be exported
    bool skip = false;  // an earlier style has its file
};
}

int export_classic(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                   const std::string &ofn, bool bmf, bool bdf, logbuf &log)
{
    int written = 0;
    bmf_heads(bmf, bdf, log);
    if (!cf.notes.empty())
        lprintf(log, "%s", cf.notes.c_str());
    const code_map map = make_code_map(fam_enc(cf.fd, cf.res_name), log);

    // Every strike read first, one at a time and each resource once: the
    // run's files share one hash size, that of the strike with the most
    // characters. A strike whose file an earlier one takes is no file.
    std::vector<strike_plan> plan(cf.strikes.size());
    std::map<std::pair<uint64_t, uint32_t>, size_t> seen;   // a resource's characters, if ok
    std::set<std::string> names;
    size_t most = 0;
    loaded l;
    for (size_t i = 0; i < plan.size(); i++) {
        const classic_strike &s = cf.strikes[i];
        if (s.stub)
            continue;   // the notes said so
        auto it = seen.find({s.off, s.len});
        if (it == seen.end()) {
            load(in, s, map, l, log);
            it = seen.emplace(std::pair{s.off, s.len}, l.ok ? l.order.size() : SIZE_MAX).first;
        }
        if (it->second == SIZE_MAX)
            continue;
        plan[i].ok = true;
        plan[i].skip = !names.insert(strike_path(ofn, s.size, s.style)).second;
        if (!plan[i].skip)
            most = std::max(most, it->second);
    }
    const uint32_t hashsize = hash_slots(static_cast<uint32_t>(most));

    bmf_names nm;
    put_name(nm.family, fam_name(cf.res_name));
    bmf_file bf;
    bdf_font bd;
    ofile bd_out;
    bf.to_file = bmf;
    logbuf quiet;   // what the reading above told already
    try {
        for (size_t i = 0; i < plan.size(); i++) {
            const classic_strike &s = cf.strikes[i];
            if (!plan[i].ok)
                continue;
            const std::string path = strike_path(ofn, s.size, s.style);
            if (plan[i].skip) {
                // The file's own name: the lines name no directory.
                lprintf(log, "skipped: %s is already written by an earlier style\n",
                        path.substr(path.rfind('/') + 1).c_str());
                continue;
            }
            load(in, s, map, l, quiet);
            quiet.text.clear();
            put_name(nm.style, style_name(s.style));
            const uint8_t size = static_cast<uint8_t>(s.size > 255 ? 255 : s.size);
            open_bmf_at(bf, sink, nm, hashsize, size, path, log);
            if (bdf)
                bdf_begin(bd,
                          bdf_head{.family = nm.family,
                                   .style = nm.style,
                                   .size = s.size,
                                   .ascent = l.f.h.ascent,
                                   .descent = l.f.h.descent,
                                   .font_specific = map.as_is},
                          l.order.size());
            unsigned char img[nfnt_img_max];
            for (const uni_glyph &u : l.order) {
                if (u.uni > 0xFFFF)
                    continue;   // beyond what a hash slot holds
                const uint16_t code = static_cast<uint16_t>(u.uni);
                if (put_slot(bf, code, log))
                    add_rec(bf, make_glyph(nfnt_pix(l.f, l.glyphs[size_t(u.g)], size, img),
                                           bmf ? rec_room(bf) : nullptr, bdf ? &bd : nullptr,
                                           code));
            }
            int out = -1;
            close_bmf(bf, nm, out);
            if (bmf)
                commit_bmf(sink, out, log);
            if (bdf) {
                int bout = -1;
                write_bdf(sink, bd, bdf_path(path), bd_out, bout, log);
                commit_bdf(sink, bout, log);
            }
            written++;
        }
    } catch (...) {
        of_drop(bf.out);   // a failed write leaves no temporary file behind
        throw;
    }
    return written;
}
