#include "ttf_out/dir.h"
#include <vector>
#include "platform/byteord.h"
#include "base/quit.h"
#include "ttf_out/emit.h"

// The whole file's big-endian words sum to this once head is patched.
constexpr uint32_t font_sum_magic = 0xB1B0AFBA;

void dir_hdr(int n, uint16_t &sr, uint16_t &es, uint16_t &rs)
{
    uint32_t p = 1, e = 0;
    while (2 * p <= uint32_t(n)) {
        p *= 2;
        e++;
    }
    sr = static_cast<uint16_t>(16 * p);
    es = static_cast<uint16_t>(e);
    rs = static_cast<uint16_t>(16 * n - 16 * p);
}

void write_dir(const tbl_plan &p, ofile &out, logbuf &log)
{
    lprintf(log, "create table-index\n");
    const int n = static_cast<int>(p.tbldir.size());
    std::vector<unsigned char> dv(12 + 16 * size_t(n));
    unsigned char *d = dv.data();
    const size_t dl = dv.size();
    uint16_t sr, es, rs;
    dir_hdr(n, sr, es, rs);
    put_be32(d, 0x00010000);
    put_be16(d + 4, static_cast<uint16_t>(n));
    put_be16(d + 6, sr);
    put_be16(d + 8, es);
    put_be16(d + 10, rs);
    uint64_t patch = 0;
    for (int i = 0; i < n; i++) {
        unsigned char *q = d + 12 + 16 * i;
        put_be32(q, p.tbldir[i].tag);
        put_be32(q + 4, p.tbldir[i].checkSum);
        put_be32(q + 8, p.tbldir[i].offset);
        put_be32(q + 12, p.tbldir[i].length);
        if (p.tbldir[i].tag == tag4("head"))
            patch = uint64_t(p.tbldir[i].offset) + 8;
    }
    // The tables are all out; the directory and the patch go into place.
    if (!of_flush(out) || !of_put(out, d, dl, 0))
        quit(ttf_write_err);

    lprintf(log, "sum\n");
    uint32_t sum = sumB32(d, dl);
    for (int i = 0; i < n; i++)
        sum += p.tbldir[i].checkSum;
    unsigned char adj[4];
    put_be32(adj, font_sum_magic - sum);
    if (!of_put(out, adj, sizeof adj, patch) || !of_commit(out))
        quit(ttf_write_err);

    // The sink types the file as it keeps it.
    lprintf(log, "set MIME\n");
}
