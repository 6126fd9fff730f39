/*
 * Writes a classic family as separate TrueType files. classic_styles hands the callback a style's
 * strikes with their code map; for each size the callback fills a px_font, px_ttf builds the whole
 * file in memory and write_mem_ttf passes it to the sink.
 */
#include "outline/classic_px.h"
#include "classic/fond.h"
#include "classic/names.h"
#include "classic/ttf.h"
#include "outline/px_ttf.h"
#include "ttf_out/mem_sfnt.h"

namespace
{
constexpr uint32_t symbol_base = 0xF000;
}

std::string px_ttf_path(const std::string &ofn, int size, uint16_t style)
{
    return strike_path(ofn, size, style) + ".ttf";
}

int classic_outline(const inp_file &in, const classic_face &cf, glyphwain::sink &sink,
                    const std::string &ofn, logbuf &log, logbuf &warn)
{
    lprintf(log, "create outline ttf\n");
    const std::string fam = cls_family(cf);
    const uint16_t script = static_cast<uint16_t>(fam_script(cf.fd.fam_id));
    return classic_styles(in, cf, log, warn, [&](const cls_style &cs, const code_map &map) {
        for (size_t i = 0; i < cs.sizes.size(); i++) {
            px_font f;
            f.z = cs.sizes[i];
            f.gap = std::max(0, cs.lines[i].leading);
            f.symbol = map.as_is;
            f.style = cs.style;
            f.fam_mac = fam;
            f.mac_enc = script;
            f.fam_uni = fam_utf16(fam, map);
            // This size's glyphs alone, numbered from 1 in character order.
            for (size_t k = 0; k < f.z.imgs.size(); k++) {
                sbit_img &m = f.z.imgs[k];
                // Look up the character before m.gid is overwritten below: the old number indexes
                // cs.unis, counted from 1. With map.as_is, 0x41 becomes 0xF041. The new numbers
                // touch only this size's copy in f.z.
                const uint32_t u = cs.unis[m.gid - 1] + (map.as_is ? symbol_base : 0);
                m.gid = static_cast<uint16_t>(k + 1);
                f.cm.push_back({static_cast<uint16_t>(u), m.gid});
            }
            lprintf(log, "open for output(ttf-%dpt)\n", f.z.ppem);
            const std::string path = px_ttf_path(ofn, f.z.ppem, cs.style);
            write_mem_ttf(sink, path, px_ttf(f, px_cap(in.size), path, log));
        }
        // Tells classic_styles whether this style gave a file.
        return !cs.sizes.empty();
    });
}
