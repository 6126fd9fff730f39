// Prints what the classic readers make of a resource, for the comparison
// with independent tools (check_classic.py). Warnings go to stderr.
//   classic_dump nfnt FILE [ID]   the glyph records of an NFNT/FONT
//   classic_dump fond FILE NAME   a FOND, NAME its resource name
//   classic_dump map ENC          the code-to-Unicode table of an encoding
#include "base/log.h"
#include "classic/fond.h"
#include "classic/macuni.h"
#include "classic/names.h"
#include "classic/nfnt.h"
#include "platform/byteord.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Reads blocks of 65536 bytes until fread gives nothing. A file that can't be opened ends the
// program with status 2, so callers have no failure to check; an empty file gives an empty vector.
std::vector<unsigned char> slurp(const char *path)
{
    std::vector<unsigned char> b;
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(2);
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

int dump_nfnt(const std::vector<unsigned char> &b, int id, logbuf &log)
{
    nfnt f;
    // A refused resource is a result too: one word on stdout and status 0.
    if (!nfnt_read(rdr{b.data(), b.size()}, id, f, log)) {
        std::printf("unread\n");
        return 0;
    }
    std::printf("font %d first %d last %d ascent %d descent %d rows %d\n", id, f.h.first, f.h.last,
                f.h.ascent, f.h.descent, f.h.frect_h);
    // 24 header bytes, then 255 rows of 128 bytes: at two pixels a byte, 128 bytes hold a row 255
    // wide. nfnt_rec isn't told this size.
    std::vector<unsigned char> rec(24 + 255 * 128);
    for (const nfnt_glyph &g : nfnt_glyphs(f, log)) {
        const int n = nfnt_rec(f, g, 0, rec.data());
        // Edges can be negative: the casts make the word 0xFFFF read as -1.
        const int l = int16_t(get_be16(&rec[8])), t = int16_t(get_be16(&rec[10]));
        const int r = int16_t(get_be16(&rec[12])), bo = int16_t(get_be16(&rec[14]));
        std::printf("glyph %d adv %g frac %d box %d %d %d %d\n", g.code, double(get_bef(&rec[16])),
                    g.adv, l, t, r, bo);
        // The edges are inclusive and an odd row is padded to a whole byte: l = 1 and r = 5 give w
        // = 5 and row_bytes = 3. With r < l no row is printed.
        const int w = r - l + 1, row_bytes = (w + 1) / 2;
        for (int y = 0; r >= l && y <= bo - t; y++) {
            std::string row;
            for (int x = 0; x < w; x++) {
                const int k = 24 + y * row_bytes + x / 2;
                // rec is reused, so a pixel at or past the record length n could show an earlier
                // glyph's bytes; status 1 ends the dump instead.
                if (k >= n)
                    return 1;
                // Even x is the high nibble, odd x the low one: w = 5, y = 1, x = 3 reads the low
                // half of byte 24 + 3 + 1 = 28.
                const int v = x % 2 ? rec[size_t(k)] & 0x0F : rec[size_t(k)] >> 4;
                row += v ? '#' : '.';
            }
            std::printf("%s\n", row.c_str());
        }
    }
    return 0;
}

int dump_fond(const std::vector<unsigned char> &b, const std::string &name, logbuf &log)
{
    fond f;
    if (!fond_read(rdr{b.data(), b.size()}, f, log)) {
        std::printf("unread\n");
        return 0;
    }
    const int enc = fam_enc(f, name);
    const char *cs = enc_charset(enc);
    std::printf("family %s\nfam_id %d\nscript %d\nenc %d\ncharset %s\n", fam_name(name).c_str(),
                f.fam_id, fam_script(f.fam_id), enc, cs ? cs : "-");
    // The bar parts the style name from the path, since a style name can hold spaces.
    for (const fond_ent &e : f.ents)
        std::printf("font %u %u %d %s|%s\n", e.size, e.style, e.id, style_name(e.style).c_str(),
                    strike_path("out", e.size, e.style).c_str());
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    logbuf log;
    log.to = stderr;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "nfnt" && argc >= 3)
        return dump_nfnt(slurp(argv[2]), argc > 3 ? std::atoi(argv[3]) : 0, log);
    if (mode == "fond" && argc == 4)
        return dump_fond(slurp(argv[2]), argv[3], log);
    if (mode == "map" && argc == 3) {
        code_map m = make_code_map(std::atoi(argv[2]), log);
        for (int c = 0; c < 256; c++)
            std::printf("%d %d\n", c, m.uni[c]);
        return 0;
    }
    std::fprintf(stderr, "usage: classic_dump nfnt FILE [ID] | fond FILE NAME | map ENC\n");
    return 2;
}
