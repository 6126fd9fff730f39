#include "ttf_out/cmap_wrap.h"
#include <vector>
#include "platform/byteord.h"
#include "run/run.h"
#include "run/state.h"
#include "sfnt_in/cmap_rec.h"
#include "ttf_out/emit.h"

constexpr int wrap_hdr_len = 12;

// Reads only the record list and the chosen subtable, so a cmap of any size
// is wrapped in fixed memory.
void wrap_cmap(TBLHD *e)
{
    if (!search_tbl(ifp, tag4("cmap"), hdbuf))
        quit("not found table[cmap]");
    const TBLHD t = tbl_ent(hdbuf);

    unsigned char h[4];
    if (!tbl_read(ifp, t, 0, sizeof h, h))
        broken_tbl(t.tag);
    const size_t rl = cmap_recs_len(get_be16(h + 2));
    if (!tbl_read(ifp, t, 0, rl, tblbuf))
        broken_tbl(t.tag);
    uint32_t S;
    if (!cmap_find03(rdr{tblbuf, rl}, S))
        quit("not support cmap format");
    unsigned char lf[2];
    if (!tbl_read(ifp, t, uint64_t(S) + 2, sizeof lf, lf))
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
    if (!tbl_read(ifp, t, S, L, &w[wrap_hdr_len]))
        broken_tbl(t.tag);
    ttf_write(w.data(), set_tbl(e, w.data(), wrap_hdr_len + L));
}
