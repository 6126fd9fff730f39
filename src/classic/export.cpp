#include "classic/export.h"
#include <cstring>
#include <vector>
#include "bdf_out/bdf.h"
#include "bdf_out/bdf_file.h"
#include "bmf_out/bmf.h"
#include "classic/macuni.h"
#include "classic/names.h"
#include "classic/nfnt.h"

namespace {
struct loaded {
    classic_strike s;
    std::vector<unsigned char> bytes;
    nfnt f;
    std::vector<nfnt_glyph> glyphs;
    std::vector<uni_glyph> order;
    bool ok = false;
};

void put_name(char *dst, const std::string &s)
{
    const size_t n = std::min<size_t>(s.size(), 255);
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}
}

int export_classic(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                   const std::string &ofn, bool bmf, bool bdf, logbuf &log)
{
    int written = 0;
    if (bmf)
        lprintf(log, "create bmf\n");
    if (bdf)
        lprintf(log, "create bdf\n");
    if (!cf.notes.empty())
        lprintf(log, "%s", cf.notes.c_str());
    const code_map map = make_code_map(fam_enc(cf.fd, cf.res_name), log);

    // Every strike read first: the run's files share one hash size, that
    // of the strike with the most characters.
    std::vector<loaded> ls(cf.strikes.size());
    size_t most = 0;
    for (size_t i = 0; i < ls.size(); i++) {
        loaded &l = ls[i];
        l.s = cf.strikes[i];
        l.bytes.resize(l.s.len);
        if (!inp_read(in, l.s.off, l.bytes.size(), l.bytes.data())) {
            lprintf(log, "broken bitmap data: font %d outside the file\n", l.s.id);
            continue;
        }
        if (!nfnt_read(rdr{l.bytes.data(), l.bytes.size()}, l.s.id, l.f, log))
            continue;
        l.glyphs = nfnt_glyphs(l.f, log);
        l.order = uni_order(l.glyphs, map, l.s.id, log);
        l.ok = true;
        most = std::max(most, l.order.size());
    }
    const uint32_t hashsize = hash_slots(static_cast<uint32_t>(most));

    bmf_names nm;
    put_name(nm.family, fam_name(cf.res_name));
    bmf_file bf;
    bdf_font bd;
    ofile bd_out;
    bf.to_file = bmf;
    bf.bdf = bdf ? &bd : nullptr;
    try {
        for (const loaded &l : ls) {
            if (!l.ok)
                continue;
            put_name(nm.style, style_name(l.s.style));
            const uint8_t size = static_cast<uint8_t>(l.s.size > 255 ? 255 : l.s.size);
            const std::string path = strike_path(ofn, l.s.size, l.s.style);
            open_bmf_at(bf, sink, nm, hashsize, size, path, log);
            if (bdf)
                bdf_begin(bd,
                          bdf_head{nm.family, nm.style, "", l.s.size, l.f.h.ascent,
                                   l.f.h.descent, map.as_is},
                          l.order.size());
            for (const uni_glyph &u : l.order) {
                if (u.uni > 0xFFFF)
                    continue;   // beyond what a hash slot holds
                if (put_slot(bf, static_cast<unsigned short>(u.uni), log))
                    add_rec(bf, nfnt_rec(l.f, l.glyphs[size_t(u.g)], size, rec_room(bf)));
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
