/*
 * Lays out a complete TrueType file in one buffer, then writes it out in one go. build_sfnt sorts
 * its own copy of the tables, sizes the buffer from their padded lengths and fills directory
 * entries and table bodies in a single pass. The whole-file checksum goes in last because it
 * covers everything else.
 */
#include "ttf_out/mem_sfnt.h"
#include "base/quit.h"
#include "platform/byteord.h"
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"
#include <algorithm>

namespace
{
constexpr uint32_t font_sum_magic = 0xB1B0AFBA;
constexpr int head_adj = 8;
} // namespace

std::vector<unsigned char> build_sfnt(std::vector<mem_tbl> tbls)
{
    std::sort(tbls.begin(), tbls.end(),
              [](const mem_tbl &a, const mem_tbl &b) { return a.tag < b.tag; });
    const int n = static_cast<int>(tbls.size());
    size_t len = 12 + 16 * size_t(n);
    for (const mem_tbl &t : tbls)
        len += pad4(t.data.size());
    std::vector<unsigned char> f(len, 0);
    uint16_t sr, es, rs;
    dir_hdr(n, sr, es, rs);
    put_be32(&f[0], 0x00010000);
    put_be16(&f[4], static_cast<uint16_t>(n));
    put_be16(&f[6], sr);
    put_be16(&f[8], es);
    put_be16(&f[10], rs);
    size_t at = 12 + 16 * size_t(n), head_at = 0;
    bool has_head = false;
    for (int i = 0; i < n; i++) {
        const mem_tbl &t = tbls[size_t(i)];
        if (t.tag == tag4("head") && t.data.size() >= head_adj + 4) {
            head_at = at;
            has_head = true;
        }
        // The bytes behind the copy are zero from f's construction, so the sum below can run over
        // the padded length: a 5-byte table takes 8 bytes, though its entry states 5.
        std::copy(t.data.begin(), t.data.end(), f.begin() + long(at));
        unsigned char *e = &f[12 + 16 * size_t(i)];
        put_be32(e, t.tag);
        put_be32(e + 4, sumB32(&f[at], pad4(t.data.size())));
        put_be32(e + 8, static_cast<uint32_t>(at));
        put_be32(e + 12, static_cast<uint32_t>(t.data.size()));
        at += pad4(t.data.size());
    }
    // head's own checksum is taken with the adjustment zero, as written above.
    if (has_head)
        put_be32(&f[head_at + head_adj], font_sum_magic - sumB32(f.data(), f.size()));
    return f;
}

void write_mem_ttf(glyphwain::sink &sink, const std::string &path,
                   const std::vector<unsigned char> &font)
{
    ofile out;
    if (const int e = of_open(out, sink, path, ttf_mime))
        quit_open(e, "ttf", path);
    // The commit can fail as well as the write, and quit does not come back here, so the output is
    // dropped first.
    if (!of_write(out, font.data(), font.size()) || !of_commit(out)) {
        of_drop(out);
        quit(ttf_write_err);
    }
}
