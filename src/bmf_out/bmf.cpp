#include "bmf_out/bmf.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "platform/byteord.h"
#include "platform/ftype.h"
#include "run/run.h"
#include "run/state.h"

namespace {
// One strike file in the making. bmfbuf holds the header and the hash table,
// then a window of the glyph area; the window is written out whenever the
// next record might not fit, so a strike of any size takes fixed memory.
struct bmf_st {
    uint32_t H;       // header length, also the hash table's offset
    uint32_t mask;
    uint64_t L;       // glyph area length so far
    size_t win;       // glyph area bytes held in bmfbuf
    uint32_t used;    // slots taken
};
bmf_st bs;

// The glyph area goes out in pieces of about this size: large writes, and
// little of bmfbuf touched.
constexpr size_t win_len = 256 * 1024;
static_assert(win_len + bmf_rec_max + bmf_hdr_len(255, 255) + bmf_slot_len * 65536 <= BMFBUF_SIZE);

size_t area_start()
{
    return bs.H + size_t(bmf_slot_len) * hashsize;
}

void bmf_write(const void *p, size_t n)
{
    if (!of_write(out, p, n))
        quit(bmf_write_err);
}

void flush_win()
{
    bmf_write(bmfbuf + area_start(), bs.win);
    bs.win = 0;
}
}

void open_bmf(unsigned char ppem)
{
    std::printf("open for output(bmf-%dpt)\n", ppem);
    outpath = ofn + "_" + std::to_string(ppem);
    if (!of_open(out, outpath))
        quit("cannot open out-file(bmf)");

    const size_t lf = std::strlen(family), ls = std::strlen(style);
    bs = bmf_st{bmf_hdr_len(uint32_t(lf), uint32_t(ls)), hashsize - 1, 0, 0, 0};
    unsigned char *h = bmfbuf;
    std::memset(h, 0, bs.H);
    put_be32(h, bmf_magic);
    put_be32(h + bmf_h_len, bs.H);
    put_be16(h + bmf_h_lf, static_cast<uint16_t>(lf));
    put_be16(h + bmf_h_ls, static_cast<uint16_t>(ls));
    put_be16(h + bmf_h_mask, static_cast<uint16_t>(bs.mask));
    put_be16(h + bmf_h_size, ppem);
    put_be16(h + bmf_h_const, bmf_const);
    std::memcpy(h + bmf_fixed_hdr, family, lf + 1);
    std::memcpy(h + bmf_fixed_hdr + lf + 1, style, ls + 1);
    bmf_write(h, bs.H);

    for (uint32_t s = 0; s < hashsize; s++) {
        unsigned char *q = bmfbuf + bs.H + bmf_slot_len * size_t(s);
        std::memset(q, 0, bmf_slot_len);
        put_be32(q + bmf_s_off, bmf_free_slot);
    }
    // The glyph area is written from its place on; the hash table, known
    // only when the strike is done, goes into the gap before it at the end.
    if (!of_seek(out, area_start()))
        quit(bmf_write_err);
}

bool put_slot(unsigned short code)
{
    if (bs.used == hashsize) {
        std::printf("broken bitmap data: hash table full, code %04x dropped\n", code);
        return false;
    }
    uint32_t s = bmf_hash(code, bs.mask);
    unsigned char *slots = bmfbuf + bs.H;
    while (get_be32(slots + bmf_slot_len * size_t(s) + bmf_s_off) != bmf_free_slot)
        s = (s + 1) & bs.mask;
    unsigned char *q = slots + bmf_slot_len * size_t(s);
    put_be32(q + bmf_s_off, static_cast<uint32_t>(area_start() + bs.L));
    put_be16(q + bmf_s_code, code);
    bs.used++;
    return true;
}

unsigned char *rec_room()
{
    if (bs.win + bmf_rec_max > win_len)
        flush_win();
    return bmfbuf + area_start() + bs.win;
}

void add_rec(int len)
{
    bs.win += len;
    bs.L += len;
}

void close_bmf()
{
    flush_win();
    bmf_write(copyright, std::strlen(copyright));
    if (!of_seek(out, bs.H))
        quit(bmf_write_err);
    bmf_write(bmfbuf + bs.H, size_t(bmf_slot_len) * hashsize);
    if (!of_commit(out))
        quit(bmf_write_err);
    std::printf("set MIME\n");
    set_ftype(outpath.c_str(), "application/x-vnd.Be-bitmap-font");
}
