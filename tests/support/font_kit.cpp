/*
 * Builds font tables as big-endian byte vectors, bottom up: small append helpers write the
 * integers, table builders return or fill whole tables, and make_sfnt sets the finished tables
 * behind a directory. Offsets are mostly worked out from counts and sizes before the bytes they
 * point at are appended, so a change to a layout must change its size formula too. The two bitmap
 * tables are made in one pass because bloc records positions in bdat. Positions inside a finished
 * bloc can be looked up again and overwritten in place.
 */
#include "support/font_kit.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

// Keeps the low 16 bits only: 0x12345 is stored as 23 45.
void add16(bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void add32(bytes &b, uint32_t v)
{
    add16(b, v >> 16);
    add16(b, v & 0xFFFF);
}

void add_str(bytes &b, const std::string &s)
{
    b.insert(b.end(), s.begin(), s.end());
}

uint16_t at16(const bytes &b, size_t off)
{
    return uint16_t(b.at(off) << 8 | b.at(off + 1));
}

uint32_t at32(const bytes &b, size_t off)
{
    // The high half is widened before the shift; as a promoted int, 0x8000 << 16 would not fit.
    // Reads past the end throw, through at().
    return uint32_t(at16(b, off)) << 16 | at16(b, off + 2);
}

bytes hex(const std::string &s)
{
    bytes b;
    std::istringstream in(s);
    std::string h;
    // Splits at white space. A word that does not start as a hex number makes stoul throw, and one
    // above FF keeps its low byte.
    while (in >> h)
        b.push_back(uint8_t(std::stoul(h, nullptr, 16)));
    return b;
}

bytes make_sfnt(const std::vector<tbl> &tbls, const std::string &version, size_t lead)
{
    bytes f(lead, 0xEE);
    add_str(f, version);
    add16(f, uint32_t(tbls.size()));
    add16(f, 0);
    add16(f, 0);
    add16(f, 0);
    // Offsets count from the sfnt's own start, so lead is not added. With two tables the first
    // lies at 12 + 32 = 44.
    uint32_t pos = 12 + 16 * uint32_t(tbls.size());
    for (const tbl &t : tbls) {
        add_str(f, t.tag);
        add32(f, 0);
        add32(f, pos);
        // The directory keeps the true length while pos moves by the padded one: 37 bytes are
        // listed as 37 and take 40. The padding loop below must round the same way.
        add32(f, uint32_t(t.data.size()));
        pos += (uint32_t(t.data.size()) + 3) & ~3u;
    }
    for (const tbl &t : tbls) {
        f.insert(f.end(), t.data.begin(), t.data.end());
        // The outer % 4 turns a padding of 4 into 0 for a table that is already aligned.
        f.resize(f.size() + ((4 - t.data.size() % 4) % 4), 0);
    }
    return f;
}

bytes cmap4(const std::vector<seg> &segs, const std::vector<uint16_t> &glyph_ids)
{
    bytes b;
    const uint32_t n = uint32_t(segs.size());
    add16(b, 4);
    // 14 header bytes, 2 of padding after the end codes, and four 2-byte values a segment: two
    // segments without glyph ids make 32.
    add16(b, 16 + 8 * n + 2 * uint32_t(glyph_ids.size()));
    add16(b, 0);
    add16(b, 2 * n);
    add16(b, 0);
    add16(b, 0);
    add16(b, 0);
    // The format holds four parallel arrays, not one record per segment, hence a loop for each
    // field.
    for (const seg &s : segs)
        add16(b, s.end);
    add16(b, 0);
    for (const seg &s : segs)
        add16(b, s.start);
    for (const seg &s : segs)
        add16(b, s.delta);
    // A non-zero offset counts from its own place in this array, so the caller must work it out to
    // reach the glyph ids that follow.
    for (const seg &s : segs)
        add16(b, s.ro);
    for (uint16_t g : glyph_ids)
        add16(b, g);
    return b;
}

bytes cmap_tbl(const std::vector<cmap_sub> &subs)
{
    bytes b;
    add16(b, 0);
    add16(b, uint32_t(subs.size()));
    // Subtable offsets count from the table's start, past the 4-byte header and 8 bytes a record.
    uint32_t pos = 4 + 8 * uint32_t(subs.size());
    for (const cmap_sub &s : subs) {
        add16(b, s.pid);
        add16(b, s.eid);
        add32(b, pos);
        pos += uint32_t(s.sub.size());
    }
    for (const cmap_sub &s : subs)
        b.insert(b.end(), s.sub.begin(), s.sub.end());
    return b;
}

bytes cmap_run(uint16_t first, uint16_t last, uint16_t g0)
{
    // The delta works modulo 65536: for first 0x100 and g0 3 it is 0xFF03, and 0x100 + 0xFF03
    // wraps to 3. The closing segment takes 0xFFFF to glyph 0 in the same way.
    return cmap_tbl({{0, 3,
                      cmap4({{first, last, uint16_t(g0 - first), 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
}

bytes name_tbl(const std::vector<name_ent> &recs)
{
    bytes b, store;
    add16(b, 0);
    add16(b, uint32_t(recs.size()));
    add16(b, 6 + 12 * uint32_t(recs.size()));
    for (const name_ent &r : recs) {
        add16(b, r.pid);
        add16(b, r.eid);
        add16(b, r.lid);
        add16(b, r.nid);
        add16(b, uint32_t(r.str.size()));
        // Counted from the start of the string storage, so it is taken before the string is
        // appended.
        add16(b, uint32_t(store.size()));
        add_str(store, r.str);
    }
    b.insert(b.end(), store.begin(), store.end());
    return b;
}

static bytes filled(size_t n, uint8_t seed)
{
    bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = uint8_t(seed + 7 * i);
    return b;
}

std::vector<tbl> base_tables()
{
    bytes head = filled(54, 0x10);
    return {{"glyf", filled(37, 0x20)}, {"head", head},           {"hhea", filled(36, 0x30)},
            {"hmtx", filled(10, 0x40)}, {"loca", filled(6, 0x50)}, {"maxp", filled(32, 0x60)},
            {"name", name_tbl({{1, 0, 0, 1, "Kit"}})},            {"post", filled(32, 0x70)}};
}

std::vector<tbl> font_tables(const bytes &cmap)
{
    std::vector<tbl> t = base_tables();
    t.insert(t.begin(), tbl{"cmap", cmap});
    return t;
}

glyph_img img_of(const std::vector<std::string> &rows, int8_t bx, int8_t by, uint8_t ha,
                 uint8_t va)
{
    glyph_img g;
    g.h = uint8_t(rows.size());
    g.w = rows.empty() ? 0 : uint8_t(rows[0].size());
    g.bx = bx;
    g.by = by;
    g.ha = ha;
    g.va = va;
    size_t n = 0;
    // Rows follow each other without padding, so n runs on across them: "#." and ".#" give bits
    // 1001, one byte 0x90. Each row must be as long as the first, which sets the width and this
    // buffer's size.
    g.bits.assign((size_t(g.w) * g.h + 7) / 8, 0);
    for (const std::string &r : rows)
        for (char c : r) {
            if (c == '#')
                g.bits[n / 8] |= uint8_t(0x80 >> (n % 8));
            n++;
        }
    return g;
}

// The 8-byte big metrics, height before width; the two vertical bearings are 0.
static void add_metrics(bytes &b, const glyph_img &g)
{
    b.push_back(g.h);
    b.push_back(g.w);
    b.push_back(uint8_t(g.bx));
    b.push_back(uint8_t(g.by));
    b.push_back(g.ha);
    b.push_back(0);
    b.push_back(0);
    b.push_back(g.va);
}

void make_bitmaps(const std::vector<strike_src> &strikes, bytes &bloc, bytes &bdat)
{
    bdat.clear();
    add32(bdat, 0x00020000);
    bloc.clear();
    add32(bloc, 0x00020000);
    add32(bloc, uint32_t(strikes.size()));
    // Size tables first, then each strike's array and subtables.
    std::vector<bytes> parts;
    uint32_t pos = 8 + 48 * uint32_t(strikes.size());
    bytes sizes;
    for (const strike_src &s : strikes) {
        bytes arr, subs;
        // Subtable offsets count from the strike's index array. With two format 2 subtables of 20
        // bytes, they are 16 and 36.
        const uint32_t arr_len = 8 * uint32_t(s.subs.size());
        for (const index_sub &x : s.subs) {
            add16(arr, x.first);
            add16(arr, x.last);
            add32(arr, arr_len + uint32_t(subs.size()));
            add16(subs, x.ifmt);
            add16(subs, x.imgfmt);
            // Taken before this subtable's images are appended; the first is 4, just past the
            // version word.
            add32(subs, uint32_t(bdat.size()));
            if (x.ifmt == 2) {
                uint32_t isz = x.image_size ? x.image_size
                                            : (x.images.empty() ? 0 : uint32_t(x.images[0].bits.size()));
                add32(subs, isz);
                add_metrics(subs, x.images.empty() ? glyph_img{} : x.images[0]);
                for (const glyph_img &g : x.images) {
                    bytes im = g.bits;
                    // Each image is cut or zero-filled to the one size, since a reader finds image
                    // i at i times that size.
                    im.resize(isz, 0);
                    bdat.insert(bdat.end(), im.begin(), im.end());
                }
            } else if (x.ifmt == 1) {
                const uint32_t start = uint32_t(bdat.size());
                uint32_t off = 0;
                for (const glyph_img &g : x.images) {
                    // One offset per glyph and a closing one after the loop; a length is the
                    // difference of neighbours. A 9-byte image, a missing one and another of 9
                    // give 0, 9, 9, 18.
                    add32(subs, off);
                    if (g.none)
                        continue;
                    if (x.imgfmt == 7)
                        add_metrics(bdat, g);
                    bdat.insert(bdat.end(), g.bits.begin(), g.bits.end());
                    off = uint32_t(bdat.size()) - start;
                }
                add32(subs, off);
            } else {
                // Another format: a header and a little body, never decoded.
                add32(subs, 0);
                add32(subs, 0);
            }
            while (subs.size() % 4)
                subs.push_back(0);
        }
        add32(sizes, pos);
        add32(sizes, uint32_t(arr.size() + subs.size()));
        add32(sizes, uint32_t(s.subs.size()));
        add32(sizes, 0);
        sizes.resize(sizes.size() + 24, 0);
        // Taken from the first and last subtables as listed, so the range is right only when they
        // come in glyph order.
        add16(sizes, s.subs.empty() ? 0 : s.subs.front().first);
        add16(sizes, s.subs.empty() ? 0 : s.subs.back().last);
        sizes.push_back(s.ppem);
        sizes.push_back(s.ppem);
        sizes.push_back(s.bit_depth);
        sizes.push_back(1);
        arr.insert(arr.end(), subs.begin(), subs.end());
        pos += uint32_t(arr.size());
        parts.push_back(arr);
    }
    bloc.insert(bloc.end(), sizes.begin(), sizes.end());
    for (const bytes &p : parts)
        bloc.insert(bloc.end(), p.begin(), p.end());
}

uint32_t bloc_array_off(const bytes &bloc, int strike)
{
    return at32(bloc, 8 + 48 * size_t(strike));
}

uint32_t bloc_sub_off(const bytes &bloc, int strike, int k)
{
    const uint32_t a = bloc_array_off(bloc, strike);
    // An array entry is 8 bytes, first and last glyph and then the offset, hence the + 4.
    return a + at32(bloc, a + 8 * size_t(k) + 4);
}

void put32(bytes &b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.at(off + i) = uint8_t(v >> (24 - 8 * i));
}

bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const bytes &b)
{
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

bool file_exists(const std::string &path)
{
    struct stat st;
    // Follows symlinks, so a dangling one counts as absent; a directory counts as existing.
    return stat(path.c_str(), &st) == 0;
}
