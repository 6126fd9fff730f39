#include "ttf_out/emit.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "platform/byteord.h"
#include "run/io.h"
#include "run/run.h"
#include "run/state.h"
#include "ttf_out/cmap_wrap.h"
#include "ttf_out/os2.h"

// The sum runs over every byte of the output: where the processor has vector
// byte swaps, a clone of it that uses them is chosen when the program loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
uint32_t sumB32(const unsigned char *p, size_t len)
{
    // Whole words through memcpy and a byte swap, which compilers turn into
    // vector code.
    uint32_t s = 0;
    const size_t n = len / 4;
    for (size_t i = 0; i < n; i++) {
        uint32_t w;
        std::memcpy(&w, p + 4 * i, 4);
        s += __builtin_bswap32(w);
    }
    return s;
}

// Enters a table placed at wpos. The directory states the table's own
// length; the file and wpos advance by the padded length.
static void place_tbl(TBLHD *e, uint32_t sum, uint32_t len)
{
    e->checkSum = sum;
    e->offset = static_cast<uint32_t>(wpos);
    e->length = len;
    wpos += pad4(len);
    if (wpos > UINT32_MAX)
        quit("out-file(ttf) too large");
}

static uint32_t pad_zero(unsigned char *buf, uint64_t len)
{
    uint64_t p = pad4(len);
    std::memset(buf + len, 0, p - len);
    return static_cast<uint32_t>(p);
}

unsigned long set_tbl(TBLHD *e, unsigned char *buf, unsigned long len)
{
    uint32_t p = pad_zero(buf, len);
    place_tbl(e, sumB32(buf, p), static_cast<uint32_t>(len));
    return p;
}

void ttf_write(const void *p, size_t n)
{
    if (!of_write(out, p, n))
        quit(ttf_write_err);
}

// Piece size of a table copy: whole words, small enough to stay in the
// cache between the read, the sum and the write.
constexpr size_t copy_piece = 256 * 1024;
static_assert(copy_piece % 4 == 0 && copy_piece <= TBLBUF_SIZE);

// Copies the table whose entry search_tbl left in hdbuf. It goes through
// tblbuf in pieces of whole words, so a table of any size takes the same
// fixed memory and gets the checksum one large buffer would give.
static void copy_tbl(TBLHD *e, bool clear_adj)
{
    const TBLHD t = tbl_ent(hdbuf);
    if (clear_adj && t.length < 12)
        broken_tbl(t.tag);   // no room for checkSumAdjustment
    uint32_t sum = 0;
    for (uint64_t done = 0; done < t.length;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(t.length - done, copy_piece));
        if (!tbl_read(ifp, t, done, n, tblbuf))
            broken_tbl(t.tag);
        if (clear_adj && done == 0)
            std::memset(tblbuf + 8, 0, 4);
        uint32_t p = pad_zero(tblbuf, n);
        sum += sumB32(tblbuf, p);
        ttf_write(tblbuf, p);
        done += n;
    }
    place_tbl(e, sum, t.length);
}

static void find_or_quit(uint32_t tag, const char *msg)
{
    if (!search_tbl(ifp, tag, hdbuf))
        quit(msg);
}

void emit_ttf()
{
    std::printf("open for output(ttf)\n");
    outpath = ofn + ".ttf";
    if (!of_open(out, outpath))
        quit("cannot open out-file(ttf)");
    wpos = 12 + 16 * uint64_t(ntbl);
    if (!of_seek(out, wpos))
        quit(ttf_write_err);

    for (int i = 0; i < ntbl; i++) {
        TBLHD *e = &tbldir[i];
        const uint32_t tag = e->tag;
        if (tag == tag4("OS/2")) {
            std::printf("OS/2\n");
            if (search_tbl(ifp, tag, hdbuf)) {
                copy_tbl(e, false);
            } else {
                make_os2(hdbuf);
                ttf_write(hdbuf, set_tbl(e, hdbuf, os2_len));
            }
        } else if (tag == tag4("cmap")) {
            std::printf("cmap\n");
            wrap_cmap(e);
        } else if (tag == tag4("head")) {
            std::printf("head\n");
            find_or_quit(tag, "not found table[head]");
            copy_tbl(e, true);
        } else if (tag == tag4("name")) {
            std::printf("name\n");
            find_or_quit(tag, "not found table[name]");
            copy_tbl(e, false);
        } else if (tag == tag4("EBDT")) {
            std::printf("EBDT\n");
            find_or_quit(tag4("bdat"), "not found table[bdat]");
            copy_tbl(e, false);
        } else if (tag == tag4("EBLC")) {
            std::printf("EBLC\n");
            find_or_quit(tag4("bloc"), "not found table[bloc]");
            copy_tbl(e, false);
        } else {
            std::printf("copytbl[%c%c%c%c]\n", char(tag >> 24), char(tag >> 16), char(tag >> 8),
                        char(tag));
            find_or_quit(tag, "not found table");
            copy_tbl(e, false);
        }
    }
    close_inp();
}
