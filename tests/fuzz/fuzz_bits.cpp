// libFuzzer target of the glyph images alone: the input is a 4-byte
// big-endian length n, n bytes of bloc, and bdat behind them. Every glyph of
// the first strikes is decoded and made into a record and a BDF glyph; the
// sanitizers watch every read. Seeds: xcheck_bits.py --seeds DIR.
#include <cstdint>
#include <vector>
#include "bmf_out/bmf.h"
#include "bmf_out/glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const rdr in{data, size};
    uint32_t n = 0;
    rdr bloc, bdat;
    if (!rd_u32(in, 0, n) || !rd_sub(in, 4, n, bloc) || !rd_from(in, 4 + uint64_t(n), bdat))
        return 0;
    uint32_t ns = 0;
    rd_u32(bloc, 4, ns);
    static strike_bits s;
    static img_scratch sc;
    static std::vector<unsigned char> rec(bmf_rec_max);
    static bdf_font bdf;
    bdf_begin(bdf, bdf_head{.size = 16}, 0);
    // Caps that keep one input quick: strikes, glyphs, and bytes per glyph.
    uint32_t glyphs = 0;
    for (uint32_t i = 0; i < ns && i < 4 && read_strike(bloc, bdat, i, s); i++)
        for (const idx_sub &x : s.subs)
            for (uint32_t g = x.first; g <= x.last && x.err == sbit_ok && glyphs < 4096;
                 g++, glyphs++) {
                glyph_pix p;
                if (get_img(s, x, uint16_t(g), sc, p, uint64_t(1) << 20) == sbit_ok)
                    make_glyph(p, rec.data(), &bdf, uint16_t(glyphs));
            }
    return 0;
}
