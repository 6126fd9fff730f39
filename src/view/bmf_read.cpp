/*
 * Parses a bmf file held in memory into a bmf_font, stopping at the first inconsistency with a
 * message in err. bmf_read checks the header, reads the record behind each used hash slot, then
 * checks that the records fill the glyph area without gaps and that each can be reached by
 * probing. In slot_glyph a negative value marks a free slot; a used one holds 0 until the glyphs
 * are sorted, then its index into glyphs. bmf_find and glyph_px work on the result.
 */
#include "view/bmf_read.h"
#include "bmf_out/bmf_layout.h"
#include "bmf_out/bmp2bmf.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace
{
// A record's box may not exceed what a glyph image of 255 x 255 pixels gives.
constexpr int box_max = 255;

// Declared apart from the definition because GCC accepts a trailing attribute only on a
// declaration. It has the compiler check the arguments against the format.
std::string fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *f, ...)
{
    char b[256];
    va_list ap;
    va_start(ap, f);
    // A message longer than 255 bytes is cut, but still ends in a zero.
    std::vsnprintf(b, sizeof b, f, ap);
    va_end(ap);
    return b;
}

int16_t as_i16(uint16_t v)
{
    return static_cast<int16_t>(v);
}

float as_float(uint32_t u)
{
    float v;
    // Copying the bytes reinterprets them without breaking the aliasing rules.
    std::memcpy(&v, &u, 4);
    return v;
}

uint32_t float_bits(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

std::string str_of(rdr r)
{
    return std::string(reinterpret_cast<const char *>(r.p), r.n);
}

// A name of len bytes at off followed by its zero.
bool rd_name(rdr file, uint32_t off, uint16_t len, const char *what, std::string &out,
             std::string &err)
{
    rdr s;
    uint8_t z = 1;
    // The sum is made in 64 bits so that it cannot wrap.
    if (!rd_sub(file, off, len, s) || !rd_u8(file, uint64_t(off) + len, z)) {
        err = fmt("truncated header: the %s name runs past the end of the file", what);
        return false;
    }
    // A zero inside the name is refused as well, so the stated length and the length as a C string
    // agree.
    if (z != 0 || std::memchr(s.p, 0, s.n)) {
        err = fmt("bad header: the %s name is not %u bytes and a zero", what, len);
        return false;
    }
    out = str_of(s);
    return true;
}

bool rd_header(rdr file, bmf_font &f, std::string &err)
{
    uint32_t magic = 0, hlen = 0;
    uint16_t lf = 0, ls = 0, cst = 0;
    if (!rd_u32(file, 0, magic) || magic != bmf_magic) {
        err = file.n < 4 ? fmt("not a bmf file: only %zu bytes", file.n)
                         : fmt("not a bmf file: magic %08x, not %08x", magic, bmf_magic);
        return false;
    }
    // The last test covers the whole fixed part, including bytes that none of these fields occupy.
    if (!rd_u32(file, bmf_h_len, hlen) || !rd_u16(file, bmf_h_lf, lf) ||
        !rd_u16(file, bmf_h_ls, ls) || !rd_u16(file, bmf_h_mask, f.mask) ||
        !rd_u16(file, bmf_h_size, f.size) || !rd_u16(file, bmf_h_const, cst) ||
        !rd_has(file, 0, bmf_fixed_hdr)) {
        err = fmt("truncated header: %zu bytes, the fixed part alone is %d", file.n, bmf_fixed_hdr);
        return false;
    }
    if (cst != bmf_const) {
        err = fmt("bad header: constant %04x at offset %d, not %04x", cst, bmf_h_const, bmf_const);
        return false;
    }
    // The length is redundant, but the slot table is located by it, so it has to agree with where
    // the names end.
    if (hlen != bmf_hdr_len(lf, ls)) {
        err = fmt("bad header: length %u, but names of %u and %u bytes make %u", hlen, lf, ls,
                  bmf_hdr_len(lf, ls));
        return false;
    }
    f.hdr_len = hlen;
    if (!rd_name(file, bmf_fixed_hdr, lf, "family", f.family, err) ||
        !rd_name(file, bmf_fixed_hdr + lf + 1, ls, "style", f.style, err))
        return false;
    // The mask is one less than the slot count, a power of two.
    f.slots = uint32_t(f.mask) + 1;
    // Mask 0x00FF gives 256 slots and 256 & 255 is 0; mask 0x0005 gives 6 and 6 & 5 is 4, refused.
    // Probing wraps with the mask and would miss slots otherwise. Mask 0xFFFF gives 65,536 slots,
    // hence the 32-bit count.
    if (f.slots & f.mask) {
        err = fmt("bad header: hash mask %04x is not one less than a power of two", f.mask);
        return false;
    }
    f.area_off = hlen + uint32_t(bmf_slot_len) * f.slots;
    if (!rd_has(file, hlen, uint64_t(bmf_slot_len) * f.slots)) {
        err = fmt("truncated hash table: %u slots need %u bytes from offset %u, the file "
                  "has %zu in all",
                  f.slots, bmf_slot_len * f.slots, hlen, file.n);
        return false;
    }
    return true;
}

// The record at g.off: its box, advances and pixel bytes.
bool rd_record(rdr file, bmf_glyph &g, std::string &err)
{
    uint32_t c1 = 0, c2 = 0, ha = 0, va = 0;
    uint16_t l = 0, t = 0, r = 0, b = 0;
    // Offsets are widened before adding, or one near 2^32 would wrap round to the start of the
    // file.
    if (!rd_u32(file, g.off, c1) || !rd_u32(file, uint64_t(g.off) + 4, c2) ||
        !rd_u16(file, uint64_t(g.off) + rec_left, l) ||
        !rd_u16(file, uint64_t(g.off) + rec_top, t) ||
        !rd_u16(file, uint64_t(g.off) + rec_right, r) ||
        !rd_u16(file, uint64_t(g.off) + rec_bottom, b) ||
        !rd_u32(file, uint64_t(g.off) + rec_hadv, ha) ||
        !rd_u32(file, uint64_t(g.off) + rec_vadv, va)) {
        err = fmt("slot %u: the record of U+%04X at %u runs past the end of the file", g.slot,
                  g.code, g.off);
        return false;
    }
    // Compared as bit patterns, so the match is exact.
    if (c1 != float_bits(rec_c1) || c2 != float_bits(rec_c2)) {
        err = fmt("slot %u: no glyph record of U+%04X at %u (constants %08x %08x)", g.slot, g.code,
                  g.off, c1, c2);
        return false;
    }
    g.left = as_i16(l), g.top = as_i16(t), g.right = as_i16(r), g.bottom = as_i16(b);
    g.hadv = as_float(ha), g.vadv = as_float(va);
    // NaN would pass each of the range comparisons, so finiteness is tested as well. The upper
    // bound keeps later conversions of an advance to int in range.
    if (!std::isfinite(g.hadv) || !std::isfinite(g.vadv) || g.hadv < 0 || g.vadv < 0 ||
        g.hadv > 65535 || g.vadv > 65535) {
        err = fmt("slot %u: U+%04X has advances %g and %g", g.slot, g.code, g.hadv, g.vadv);
        return false;
    }
    uint64_t pix_len = 0;
    // The one accepted form of an empty box. Its width would come out as 0 below and be refused.
    if (g.left == 0 && g.top == 0 && g.right == -1 && g.bottom == -1) {
        pix_len = 0;
    } else {
        // Both edges are inclusive: left -1 and right 6 make a width of 8.
        const int w = g.right - g.left + 1, h = g.bottom - g.top + 1;
        if (w < 1 || h < 1 || w > box_max || h > box_max) {
            err = fmt("slot %u: U+%04X has the box %d,%d to %d,%d", g.slot, g.code, g.left, g.top,
                      g.right, g.bottom);
            return false;
        }
        // Two pixels share a byte and each row starts on a new one: 7 x 10 pixels take 10 * 4 = 40
        // bytes.
        pix_len = uint64_t(h) * ((w + 1) / 2);
    }
    if (!rd_sub(file, uint64_t(g.off) + rec_pix, pix_len, g.pix)) {
        err = fmt("slot %u: the record of U+%04X at %u needs %llu bytes, the file ends "
                  "after %llu",
                  g.slot, g.code, g.off, static_cast<unsigned long long>(rec_pix + pix_len),
                  static_cast<unsigned long long>(file.n - g.off));
        return false;
    }
    g.len = static_cast<uint32_t>(rec_pix + pix_len);
    return true;
}

// The slot of code by its hash and probe sequence; -1 when a free slot ends
// the search. At most one pass over the table.
int64_t probe(const bmf_font &f, uint16_t code)
{
    uint32_t s = bmf_hash(code, f.mask);
    // The step wraps at the end of the table: with mask 7, a search from slot 6 goes on to 7, then
    // 0. The count ends it when the table is full.
    for (uint32_t i = 0; i < f.slots; i++, s = (s + 1) & f.mask) {
        if (f.slot_glyph[s] < 0)
            return -1;
        if (f.slot_code[s] == code)
            return s;
    }
    return -1;
}

// Whether slot s is reached from the hash of its code before a free slot.
bool reachable(const bmf_font &f, uint32_t s, uint16_t code)
{
    uint32_t p = bmf_hash(code, f.mask);
    // Looks for the slot itself, not its code, so a second record of the same code passes too,
    // while probe returns whichever comes first on its path.
    for (uint32_t i = 0; i < f.slots; i++, p = (p + 1) & f.mask) {
        if (p == s)
            return true;
        if (f.slot_glyph[p] < 0)
            return false;
    }
    return false;
}

} // namespace

int glyph_px(const bmf_glyph &g, int x, int y)
{
    // Anything outside the box reads as no ink, so callers need not clip.
    if (glyph_blank(g) || x < g.left || x > g.right || y < g.top || y > g.bottom)
        return 0;
    // The row length is (width + 1) / 2, as in rd_record. The left pixel of a pair is the high
    // half of its byte: dx 3 is the low half of byte 1.
    const int rb = (g.right - g.left + 2) / 2, dx = x - g.left;
    uint8_t v = 0;
    rd_u8(g.pix, uint64_t(y - g.top) * rb + dx / 2, v);
    return dx % 2 ? v & 0x0F : v >> 4;
}

bool bmf_read(rdr file, bmf_font &f, std::string &err)
{
    // Nothing of an earlier font survives, but after a failure f may be partly filled.
    f = bmf_font{};
    if (!rd_header(file, f, err))
        return false;

    f.slot_glyph.assign(f.slots, -1);
    f.slot_code.assign(f.slots, 0);
    for (uint32_t s = 0; s < f.slots; s++) {
        const uint64_t q = f.hdr_len + uint64_t(bmf_slot_len) * s;
        bmf_glyph g;
        g.slot = s;
        // The results need no test: rd_header has checked that the whole slot table lies within
        // the file.
        rd_u32(file, q + bmf_s_off, g.off);
        rd_u16(file, q + bmf_s_code, g.code);
        if (g.off == bmf_free_slot)
            continue;
        if (g.off < f.area_off || g.off >= file.n) {
            err = fmt("slot %u: U+%04X points at %u, outside the glyph area (%u to %zu)", s, g.code,
                      g.off, f.area_off, file.n);
            return false;
        }
        if (!rd_record(file, g, err))
            return false;
        // Marks the slot as used; the real index is known only after the sort by code.
        f.slot_glyph[s] = 0;
        f.slot_code[s] = g.code;
        f.glyphs.push_back(g);
    }
    f.used = static_cast<uint32_t>(f.glyphs.size());

    // The records lie one after another from the start of the glyph area,
    // each owned by one slot; what follows the last is the copyright text.
    std::vector<const bmf_glyph *> by_off;
    // These pointers hold only until f.glyphs is sorted below, and are not used after that.
    for (const bmf_glyph &g : f.glyphs)
        by_off.push_back(&g);
    std::sort(by_off.begin(), by_off.end(),
              [](const bmf_glyph *a, const bmf_glyph *b) { return a->off < b->off; });
    // With the area at 1000 and a first record of 40 bytes, the next has to start at 1040: 1030
    // overlaps and 1050 leaves a gap. Two slots sharing one record count as an overlap.
    uint64_t end = f.area_off;
    for (const bmf_glyph *g : by_off) {
        if (g->off != end) {
            err = g->off < end
                      ? fmt("slot %u: the record of U+%04X at %u overlaps the one before, "
                            "which ends at %llu",
                            g->slot, g->code, g->off, static_cast<unsigned long long>(end))
                      : fmt("slot %u: the record of U+%04X at %u leaves a gap behind %llu", g->slot,
                            g->code, g->off, static_cast<unsigned long long>(end));
            return false;
        }
        end += g->len;
    }
    f.area_len = static_cast<uint32_t>(end - f.area_off);
    rdr cr;
    rd_from(file, end, cr);
    f.copyright = str_of(cr);

    // The slot breaks ties, so repeated codes come out in a fixed order.
    std::sort(f.glyphs.begin(), f.glyphs.end(), [](const bmf_glyph &a, const bmf_glyph &b) {
        return a.code != b.code ? a.code < b.code : a.slot < b.slot;
    });
    for (size_t i = 0; i < f.glyphs.size(); i++)
        f.slot_glyph[f.glyphs[i].slot] = static_cast<int32_t>(i);
    // Possible only once all slots are read, since a free slot ends a probe and unread ones still
    // look free.
    for (const bmf_glyph &g : f.glyphs)
        if (!reachable(f, g.slot, g.code)) {
            err = fmt("slot %u: U+%04X is not found from its hash slot %u", g.slot, g.code,
                      bmf_hash(g.code, f.mask));
            return false;
        }
    return true;
}

const bmf_glyph *bmf_find(const bmf_font &f, uint16_t code)
{
    // When reading stopped in the header, slots may be set while slot_glyph is still empty;
    // probing would then index past its end.
    if (f.slot_glyph.size() != f.slots || f.slots == 0)
        return nullptr;
    const int64_t s = probe(f, code);
    return s < 0 ? nullptr : &f.glyphs[f.slot_glyph[s]];
}

bool load_file(const char *path, std::vector<unsigned char> &buf, std::string &err)
{
    // Closed on every way out, a failed allocation of buf included.
    const std::unique_ptr<FILE, int (*)(FILE *)> fp(std::fopen(path, "rb"), &std::fclose);
    struct stat st;
    // The open is tested first, as fileno needs a valid stream. Only a regular file has a size
    // that can be relied on for the buffer.
    if (!fp || fstat(fileno(fp.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        err = fmt("%s", fp ? "not a regular file" : std::strerror(errno));
        return false;
    }
    buf.resize(static_cast<size_t>(st.st_size));
    // An empty file succeeds with an empty buf; one that yields fewer bytes than its stated size
    // is a read error.
    const size_t got = buf.empty() ? 0 : std::fread(buf.data(), 1, buf.size(), fp.get());
    if (got != buf.size()) {
        err = "read error";
        return false;
    }
    return true;
}
