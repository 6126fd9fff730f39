#include "ttf_out/dir.h"
#include <cstdio>
#include "platform/byteord.h"
#include "platform/ftype.h"
#include "run/run.h"
#include "run/state.h"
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

void write_dir()
{
    std::printf("create table-index\n");
    unsigned char d[12 + 16 * TBLDIR_MAX];
    const size_t dl = 12 + 16 * size_t(ntbl);
    uint16_t sr, es, rs;
    dir_hdr(ntbl, sr, es, rs);
    put_be32(d, 0x00010000);
    put_be16(d + 4, static_cast<uint16_t>(ntbl));
    put_be16(d + 6, sr);
    put_be16(d + 8, es);
    put_be16(d + 10, rs);
    uint64_t patch = 0;
    for (int i = 0; i < ntbl; i++) {
        unsigned char *q = d + 12 + 16 * i;
        put_be32(q, tbldir[i].tag);
        put_be32(q + 4, tbldir[i].checkSum);
        put_be32(q + 8, tbldir[i].offset);
        put_be32(q + 12, tbldir[i].length);
        if (tbldir[i].tag == tag4("head"))
            patch = uint64_t(tbldir[i].offset) + 8;
    }
    if (!of_seek(out, 0))
        quit(ttf_write_err);
    ttf_write(d, dl);

    std::printf("sum\n");
    uint32_t sum = sumB32(d, dl);
    for (int i = 0; i < ntbl; i++)
        sum += tbldir[i].checkSum;
    unsigned char adj[4];
    put_be32(adj, font_sum_magic - sum);
    if (!of_seek(out, patch))
        quit(ttf_write_err);
    ttf_write(adj, sizeof adj);
    if (!of_commit(out))
        quit(ttf_write_err);

    std::printf("set MIME\n");
    set_ftype(outpath.c_str(), "application/x-truetype");
}
