/*
 * Loads a font's table directory into memory, then finds and reads tables through it. A lookup by
 * tag gives an entry, which is checked against the file size and read at base plus the entry's
 * offset. read_dir has to run first: before it, and after a failed read, the directory is empty
 * and lookups find nothing. The bool-returning reads leave a failure to the caller, while load_tbl
 * and load_whole end the run.
 */
#include "sfnt_in/tbl.h"
#include <string>
#include "base/count.h"
#include "base/quit.h"

namespace {
constexpr int sfnt_num_tables = 4, sfnt_hdr_len = 12, ent_len = 16;
}

void read_dir(sfnt_font &f)
{
    count_step("read_dir");
    f.dir.clear();
    unsigned char h[sfnt_hdr_len];
    if (!inp_read(f.in, f.top, sizeof h, h))
        return;
    uint16_t n = 0;
    rd_u16(rdr{h, sizeof h}, sfnt_num_tables, n);
    // The whole entries only: a directory that runs past the end of the
    // file keeps those before the cut.
    const uint64_t at = f.top + sfnt_hdr_len;
    // The comparison keeps the unsigned subtraction from wrapping when the file ends inside or
    // right behind the header. With 40 bytes left, room is 2 and the last 8 bytes are ignored.
    const uint64_t room = f.in.size > at ? (f.in.size - at) / ent_len : 0;
    const uint32_t whole = static_cast<uint32_t>(room < n ? room : n);
    std::vector<unsigned char> raw(size_t(whole) * ent_len);
    if (whole && !inp_read(f.in, at, raw.size(), raw.data()))
        return;
    rdr d{raw.data(), raw.size()};
    // Sized only after the read succeeded, so a failure above leaves no zeroed entries for a
    // lookup to meet.
    f.dir.resize(whole);
    for (uint32_t i = 0; i < whole; i++) {
        TBLHD &e = f.dir[i];
        const uint64_t o = uint64_t(ent_len) * i;
        rd_u32(d, o, e.tag);
        rd_u32(d, o + 4, e.checkSum);
        rd_u32(d, o + 8, e.offset);
        rd_u32(d, o + 12, e.length);
    }
}

const TBLHD *search_tbl(const sfnt_font &f, uint32_t tag)
{
    for (const TBLHD &e : f.dir)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

bool tbl_in_file(const sfnt_font &f, const TBLHD &t)
{
    const uint64_t pos = f.base + t.offset;
    return pos <= f.in.size && t.length <= f.in.size - pos;
}

bool tbl_read(const sfnt_font &f, const TBLHD &t, uint64_t off, size_t n, unsigned char *dst)
{
    // Subtracting after the first test cannot wrap, as off + n could: with length 10 and off 8, n
    // may be at most 2.
    if (off > t.length || n > t.length - off)
        return false;
    return inp_read(f.in, f.base + t.offset + off, n, dst);
}

uint32_t load_tbl(const sfnt_font &f, const TBLHD &t, unsigned char *dst)
{
    if (!tbl_read(f, t, 0, t.length, dst))
        broken_tbl(t.tag);
    return t.length;
}

bool load_part(const sfnt_font &f, uint32_t tag, uint32_t cap, std::vector<unsigned char> &v)
{
    const TBLHD *t = search_tbl(f, tag);
    if (!t || !tbl_in_file(f, *t))
        return false;
    v.resize(t->length < cap ? t->length : cap);
    return tbl_read(f, *t, 0, v.size(), v.data());
}

big_mem tbl_mem(size_t n)
{
    return big_alloc(n > 0 ? n : 1);
}

tbl_data load_whole(const sfnt_font &f, uint32_t tag)
{
    const TBLHD *t = search_tbl(f, tag);
    if (!t)
        quit_missing(tag);
    if (!tbl_in_file(f, *t))
        broken_tbl(t->tag);
    tbl_data d;
    d.mem = tbl_mem(t->length);
    d.r = rdr{d.mem.p, load_tbl(f, *t, d.mem.p)};
    return d;
}

std::string tag_str(uint32_t tag)
{
    // Any four bytes may be a tag; one outside printable ASCII would break
    // the line it is printed in.
    std::string s(4, '?');
    // The highest byte is the first letter: 0x636D6170 gives "cmap".
    for (int i = 0; i < 4; i++) {
        const unsigned char ch = static_cast<unsigned char>(tag >> (24 - 8 * i));
        if (ch >= 0x20 && ch < 0x7F)
            s[size_t(i)] = static_cast<char>(ch);
    }
    return s;
}

std::string missing_tbl(uint32_t tag)
{
    return "not found table[" + tag_str(tag) + "]";
}

void quit_missing(uint32_t tag)
{
    quit(missing_tbl(tag));
}

std::string broken_msg(uint32_t tag)
{
    return "broken table[" + tag_str(tag) + "]";
}

void broken_tbl(uint32_t tag)
{
    quit(broken_msg(tag));
}
