#include "ttf_out/cmap_wrap.h"
#include <vector>
#include "base/quit.h"
#include "platform/byteord.h"
#include "sfnt_in/cmap_rec.h"

constexpr int wrap_hdr_len = 12;

// Reads only the record list and the chosen subtable, so a cmap of any size
// is wrapped in fixed memory.
void wrap_cmap(const sfnt_font &f, ttf_out &o, TBLHD *e)
{
    const TBLHD *tp = search_tbl(f, tag4("cmap"));
    if (!tp)
        quit("not found table[cmap]");
    const TBLHD t = *tp;
    if (!tbl_in_file(f, t))
        broken_tbl(t.tag);

    unsigned char h[4];
    if (!tbl_read(f, t, 0, sizeof h, h))
        broken_tbl(t.tag);
    // The records that lie in the table, whatever its count says.
    const uint64_t rl = cmap_recs_len(get_be16(h + 2));
    std::vector<unsigned char> recs(rl < t.length ? rl : t.length);
    if (!tbl_read(f, t, 0, recs.size(), recs.data()))
        broken_tbl(t.tag);
    uint32_t S = 0;
    const cmap_pick_res pk = cmap_pick(rdr{recs.data(), recs.size()}, S);
    if (pk == cm_cut)
        broken_tbl(t.tag);
    if (pk == cm_none)
        quit("not support cmap format");
    unsigned char lf[2];
    if (!tbl_read(f, t, uint64_t(S) + 2, sizeof lf, lf))
        broken_tbl(t.tag);
    const uint16_t L = get_be16(lf);
    if (L == 0)
        quit("not support cmap format");

    std::vector<unsigned char> w(pad4(wrap_hdr_len + L));
    put_be16(&w[0], 0);       // version
    put_be16(&w[2], 1);       // numTables
    put_be16(&w[4], 3);       // platformID: Microsoft
    put_be16(&w[6], 1);       // encodingID: Unicode BMP
    put_be32(&w[8], wrap_hdr_len);
    if (!tbl_read(f, t, S, L, &w[wrap_hdr_len]))
        broken_tbl(t.tag);
    ttf_write(o, w.data(), set_tbl(o, e, w.data(), wrap_hdr_len + L));
}
