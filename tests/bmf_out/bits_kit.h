// Packs bloc and bdat in code with strikes stored in any index and image
// format, for the tests of the index subtables and glyph images.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>
#include "support/font_kit.h"

namespace bits_kit {
// One component record as image() stores it: the glyph id in two bytes, then the column and row
// shift as one signed byte each, four bytes in all.
struct comp {
    uint16_t g;
    int8_t dx, dy;
};

// A glyph: metrics, its raw pixel values (w * h, each below 2^depth) and,
// for image formats 8 and 9, its components. Small-metrics formats store
// h, w, bx, by, hadv.
struct pic {
    uint8_t w = 0, h = 0;
    int8_t bx = 0, by = 0;
    uint8_t hadv = 0;
    int8_t vbx = 0, vby = 0;
    uint8_t vadv = 0;
    std::vector<uint8_t> px;
    std::vector<comp> comps;
    bool none = false;   // no image: equal offsets, or absent from a sparse list
    int cut = 0;         // bytes dropped from the end of its image data
    bool pad_ink = false;   // byte-aligned rows padded with 1 bits, not 0
};

// One index subtable and its glyphs. imgs[i] is glyph first + i, and build() derives the ids of
// formats 4 and 5 that way, so a glyph without an image stays in the list with none set.
struct sub_src {
    uint16_t ifmt, imgfmt, first, last;
    std::vector<pic> imgs;    // one per glyph of first..last
    uint32_t image_size = 0;  // formats 2 and 5: 0 for the largest image's
};

struct strike_def {
    std::vector<sub_src> subs;
    uint8_t depth = 1, flags = 1, ppem_x = 12, ppem_y = 12;
    int8_t asc = 10;
};

inline void put8(bytes &b, int v)
{
    b.push_back(uint8_t(v));
}

// Overwrites two bytes in place, high byte first; b must already hold off + 2 bytes.
inline void put16(bytes &b, size_t off, uint16_t v)
{
    b[off] = uint8_t(v >> 8);
    b[off + 1] = uint8_t(v);
}

inline void pad4(bytes &b)
{
    while (b.size() % 4)
        b.push_back(0);
}

// Signed bearings go out as two's complement bytes, so -1 becomes FF. The horizontal metrics come
// before the vertical ones.
inline void big(bytes &b, const pic &p)
{
    for (int v : {int(p.h), int(p.w), int(p.bx), int(p.by), int(p.hadv), int(p.vbx), int(p.vby),
                  int(p.vadv)})
        put8(b, v);
}

inline void small(bytes &b, const pic &p)
{
    for (int v : {int(p.h), int(p.w), int(p.bx), int(p.by), int(p.hadv)})
        put8(b, v);
}

// Pixels at depth bits each, most significant first; aligned rows start on
// a new byte.
inline bytes pack(const pic &p, int depth, bool aligned)
{
    bytes out;
    // acc is not cleared between pixels: bits already written stay above the nacc pending ones,
    // and the cast to uint8_t in flush drops them.
    uint64_t acc = 0;
    int nacc = 0;
    auto flush = [&] {
        while (nacc >= 8) {
            out.push_back(uint8_t(acc >> (nacc - 8)));
            nacc -= 8;
        }
    };
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            acc = acc << depth | (p.px[size_t(y) * p.w + x] & ((1u << depth) - 1));
            nacc += depth;
            flush();
        }
        if (aligned && nacc) {
            // Moves the row's last bits to the top of their byte: 5 one-bit pixels leave nacc at
            // 5, so they shift up by 3 and pad_ink fills the gap with 7. A row that ends on a byte
            // boundary skips this.
            acc = acc << (8 - nacc) | (p.pad_ink ? (1u << (8 - nacc)) - 1 : 0);
            nacc = 8;
            flush();
        }
    }
    // Without row alignment the pixels run on from row to row and just the end of the image is
    // padded, with zeros: 5x3 at one bit is 15 bits, which makes 2 bytes.
    if (nacc) {
        acc <<= 8 - nacc;
        nacc = 8;
        flush();
    }
    return out;
}

inline bytes image(const pic &p, int imgfmt, int depth)
{
    bytes b;
    switch (imgfmt) {
    case 1:
    case 2:
        small(b, p);
        break;
    case 6:
    case 7:
        big(b, p);
        break;
    case 8:
        small(b, p);
        // This byte brings the small header to 6 bytes, so that the component count starts at an
        // even offset.
        put8(b, 0);
        break;
    case 9:
        big(b, p);
        break;
    }
    if (imgfmt == 8 || imgfmt == 9) {
        add16(b, uint16_t(p.comps.size()));
        for (const comp &c : p.comps) {
            add16(b, c.g);
            put8(b, c.dx);
            put8(b, c.dy);
        }
    } else {
        // Formats outside the switch, 5 among them, get bare bit-aligned pixels without metrics.
        bytes px = pack(p, depth, imgfmt == 1 || imgfmt == 6);
        b.insert(b.end(), px.begin(), px.end());
    }
    // The cut is limited to the length, so one larger than the image empties it instead of
    // wrapping round.
    b.resize(b.size() - std::min<size_t>(b.size(), size_t(p.cut)));
    return b;
}

// bloc and bdat for the strikes: size tables, then each strike's index
// array and subtables; images in bdat in order.
inline void build(const std::vector<strike_def> &strikes, bytes &bloc, bytes &bdat)
{
    bdat.clear();
    // This word puts the first image at offset 4; the subtables store image offsets from the start
    // of bdat.
    add32(bdat, 0x00020000);
    bloc.clear();
    add32(bloc, 0x00020000);
    add32(bloc, uint32_t(strikes.size()));
    bytes sizes, parts;
    const uint32_t base = 8 + 48 * uint32_t(strikes.size());
    for (const strike_def &s : strikes) {
        bytes arr, subs;
        const uint32_t arr_len = 8 * uint32_t(s.subs.size());
        for (const sub_src &x : s.subs) {
            add16(arr, x.first);
            add16(arr, x.last);
            // Subtable offsets count from the start of the index array: two subtables give an
            // array of 16 bytes, so the first lies at 16. subs is measured before this subtable's
            // own header goes in.
            add32(arr, arr_len + uint32_t(subs.size()));
            add16(subs, x.ifmt);
            add16(subs, x.imgfmt);
            const uint32_t start = uint32_t(bdat.size());
            add32(subs, start);
            std::vector<bytes> ims;
            size_t most = 0;
            for (const pic &p : x.imgs) {
                ims.push_back(p.none ? bytes{} : image(p, x.imgfmt, s.depth));
                most = std::max(most, ims.back().size());
            }
            const uint32_t isz = x.image_size ? x.image_size : uint32_t(most);
            const pic m = x.imgs.empty() ? pic{} : x.imgs[0];
            if (x.ifmt == 1 || x.ifmt == 3) {
                // Formats 1 and 3 store one offset more than there are glyphs, the last being the
                // end of the last image; a glyph with none set leaves two equal offsets. Format 3
                // has 16 bits for each, so its images must total less than 65536 bytes.
                uint32_t off = 0;
                for (const bytes &im : ims) {
                    x.ifmt == 1 ? add32(subs, off) : add16(subs, uint16_t(off));
                    bdat.insert(bdat.end(), im.begin(), im.end());
                    off += uint32_t(im.size());
                }
                x.ifmt == 1 ? add32(subs, off) : add16(subs, uint16_t(off));
            } else if (x.ifmt == 2) {
                add32(subs, isz);
                big(subs, m);
                // Images are brought to one size, so glyph i lies at start + i * isz; one with
                // none set becomes isz zero bytes here.
                for (bytes im : ims) {
                    im.resize(isz, 0);
                    bdat.insert(bdat.end(), im.begin(), im.end());
                }
            } else if (x.ifmt == 4) {
                uint32_t n = 0, off = 0;
                for (const pic &p : x.imgs)
                    n += !p.none;
                add32(subs, n);
                for (size_t i = 0; i < ims.size(); i++) {
                    if (x.imgs[i].none)
                        continue;
                    add16(subs, uint16_t(x.first + i));
                    add16(subs, uint16_t(off));
                    bdat.insert(bdat.end(), ims[i].begin(), ims[i].end());
                    off += uint32_t(ims[i].size());
                }
                // The closing pair gives the end of the last image; its id 0 stands for no glyph.
                add16(subs, 0);
                add16(subs, uint16_t(off));
            } else if (x.ifmt == 5) {
                add32(subs, isz);
                big(subs, m);
                // The ids follow their count in the subtable, but the count is known only after
                // the loop, so they wait here.
                bytes ids;
                uint32_t n = 0;
                for (size_t i = 0; i < ims.size(); i++) {
                    if (x.imgs[i].none)
                        continue;
                    n++;
                    add16(ids, uint16_t(x.first + i));
                    bytes im = ims[i];
                    im.resize(isz, 0);
                    bdat.insert(bdat.end(), im.begin(), im.end());
                }
                add32(subs, n);
                subs.insert(subs.end(), ids.begin(), ids.end());
            }
            pad4(subs);
        }
        // parts does not hold this strike yet, so its size is where the strike's array will start
        // behind the size tables.
        add32(sizes, base + uint32_t(parts.size()));
        add32(sizes, uint32_t(arr.size() + subs.size()));
        add32(sizes, uint32_t(s.subs.size()));
        add32(sizes, 0);
        put8(sizes, s.asc);   // hori: ascender, descender, then ten bytes
        put8(sizes, s.asc - s.ppem_y);
        // Zeros for the other ten bytes of hori and the twelve of vert.
        sizes.resize(sizes.size() + 22, 0);
        add16(sizes, s.subs.empty() ? 0 : s.subs.front().first);
        add16(sizes, s.subs.empty() ? 0 : s.subs.back().last);
        put8(sizes, s.ppem_x);
        put8(sizes, s.ppem_y);
        put8(sizes, s.depth);
        put8(sizes, s.flags);
        parts.insert(parts.end(), arr.begin(), arr.end());
        parts.insert(parts.end(), subs.begin(), subs.end());
    }
    bloc.insert(bloc.end(), sizes.begin(), sizes.end());
    bloc.insert(bloc.end(), parts.begin(), parts.end());
}
}
