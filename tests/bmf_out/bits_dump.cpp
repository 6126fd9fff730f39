// Prints every glyph image of every strike of a font as the converter
// decodes it, for comparison with independent readers (xcheck_bits.py).
//
//   gw_bits_dump font [face]
//
// The bitmap tables are found by the tags EBLC/EBDT or bloc/bdat, in an
// sfnt or in face `face` of a collection. One line per strike:
//   strike <i> ppem <x> <y> depth <d> flags <f> subs <n>
// and one per glyph of each index subtable's range, in array order:
//   glyph <i> <sub> <g> <ifmt>-<imgfmt> <result> [<w> <h> <bx> <by> <hadv>
//         <vbx> <vby> <vadv> <warn> <read> <levels>]
// where levels are w * h digits 0..7 row by row ("-" when empty) and
// result is "ok" or the reason there is no record.
#include <cstdio>
#include <string>
#include <vector>
#include "bmf_out/glyph.h"

namespace {
constexpr uint32_t tag4(const char *t)
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// The table tagged tag or alt in the directory at dir.
bool find_tbl(rdr f, uint64_t dir, uint32_t tag, uint32_t alt, rdr &out)
{
    uint16_t n = 0;
    if (!rd_u16(f, dir + 4, n))
        return false;
    for (uint32_t i = 0; i < n; i++) {
        const uint64_t e = dir + 12 + 16 * uint64_t(i);
        uint32_t t = 0, off = 0, len = 0;
        if (!rd_u32(f, e, t) || !rd_u32(f, e + 8, off) || !rd_u32(f, e + 12, len))
            return false;
        if (t == tag || t == alt)
            return rd_sub(f, off, len, out);
    }
    return false;
}
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gw_bits_dump font [face]\n");
        return 2;
    }
    std::FILE *fp = std::fopen(argv[1], "rb");
    if (!fp) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<unsigned char> buf;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, fp)) > 0;)
        buf.insert(buf.end(), chunk, chunk + n);
    std::fclose(fp);
    const rdr f{buf.data(), buf.size()};

    uint64_t dir = 0;
    uint32_t head = 0;
    if (rd_u32(f, 0, head) && head == tag4("ttcf")) {
        const uint32_t face = argc > 2 ? uint32_t(std::stoul(argv[2])) : 0;
        uint32_t off = 0;
        if (!rd_u32(f, 12 + 4 * uint64_t(face), off)) {
            std::fprintf(stderr, "no face %u\n", face);
            return 2;
        }
        dir = off;
    }
    rdr bloc, bdat;
    if (!find_tbl(f, dir, tag4("EBLC"), tag4("bloc"), bloc) ||
        !find_tbl(f, dir, tag4("EBDT"), tag4("bdat"), bdat)) {
        std::fprintf(stderr, "no bitmap tables\n");
        return 2;
    }

    uint32_t ns = 0;
    rd_u32(bloc, 4, ns);
    strike_bits s;
    img_scratch sc;
    std::string lv;
    for (uint32_t i = 0; i < ns && read_strike(bloc, bdat, i, s); i++) {
        std::printf("strike %u ppem %u %u depth %u flags %u subs %zu\n", i, s.ppem_x, s.ppem_y,
                    s.depth, s.flags, s.subs.size());
        for (size_t k = 0; k < s.subs.size(); k++) {
            const idx_sub &x = s.subs[k];
            for (uint32_t g = x.first; g <= x.last && x.err != sbit_range; g++) {
                glyph_pix p;
                const sbit_err e = get_img(s, x, uint16_t(g), sc, p);
                std::printf("glyph %u %zu %u %u-%u ", i, k, g, x.ifmt, x.imgfmt);
                if (e != sbit_ok) {
                    std::printf("%s\n", e == sbit_none ? "none" : e == sbit_fmt ? "format" : "damaged");
                    if (x.err != sbit_ok)
                        break;   // one line for a refused subtable
                    continue;
                }
                const big_mtx &m = p.m;
                lv.clear();
                for (size_t n = 0; n < size_t(m.w) * m.h; n++) {
                    uint8_t b = 0;
                    if (p.grey)
                        b = p.grey[n];
                    else if (rd_u8(p.bits, n / 8, b))
                        b = b >> (7 - n % 8) & 1 ? 7 : 0;
                    lv.push_back(char('0' + b));
                }
                std::printf("ok %u %u %d %d %u %d %d %u %u %llu %s\n", m.w, m.h, m.bx, m.by,
                            m.hadv, m.vbx, m.vby, m.vadv, p.warn,
                            static_cast<unsigned long long>(p.read), lv.empty() ? "-" : lv.c_str());
            }
        }
    }
    return 0;
}
