#include "sfnt_in/tbl.h"
#include <cstdio>
#include "platform/byteord.h"
#include "run/run.h"
#include "run/state.h"

static bool read_at(FILE *fp, uint64_t pos, size_t n, unsigned char *dst)
{
    if (pos > INT64_MAX || fseeko(fp, static_cast<off_t>(pos), SEEK_SET) != 0)
        return false;
    return std::fread(dst, 1, n, fp) == n;
}

bool search_tbl(FILE *fp, uint32_t tag, unsigned char *buf)
{
    if (!read_at(fp, static_cast<uint64_t>(top), 12, buf))
        return false;
    uint16_t n = 0;
    rd_u16(rdr{buf, 12}, 4, n);
    for (uint32_t i = 0; i < n; i++) {
        if (std::fread(buf, 1, 16, fp) != 16)
            return false;   // a directory that runs past the end of the file
        uint32_t t = 0;
        rd_u32(rdr{buf, 16}, 0, t);
        if (t == tag)
            return true;
    }
    return false;
}

TBLHD tbl_ent(const unsigned char *ent)
{
    return TBLHD{get_be32(ent), get_be32(ent + 4), get_be32(ent + 8), get_be32(ent + 12)};
}

bool tbl_read(FILE *fp, const TBLHD &t, uint64_t off, size_t n, unsigned char *dst)
{
    if (off > t.length || n > t.length - off)
        return false;
    uint64_t pos = static_cast<uint64_t>(top) + t.offset + off;
    if (pos > ifsize || n > ifsize - pos)
        return false;
    return read_at(fp, pos, n, dst);
}

bool tbl_in_file(const TBLHD &t)
{
    const uint64_t pos = static_cast<uint64_t>(top) + t.offset;
    return pos <= ifsize && t.length <= ifsize - pos;
}

uint32_t load_tbl(FILE *fp, const unsigned char *ent, unsigned char *dst)
{
    TBLHD t = tbl_ent(ent);
    if (!tbl_read(fp, t, 0, t.length, dst))
        broken_tbl(t.tag);
    return t.length;
}

rdr load_whole(FILE *fp, uint32_t tag, const char *missing_msg)
{
    if (!search_tbl(fp, tag, hdbuf))
        quit(missing_msg);
    TBLHD t = tbl_ent(hdbuf);
    if (!tbl_in_file(t))
        broken_tbl(t.tag);
    unsigned char *dst = tbl_room(t.length);
    return rdr{dst, load_tbl(fp, hdbuf, dst)};
}

void broken_tbl(uint32_t tag)
{
    static char msg[32];
    std::snprintf(msg, sizeof msg, "broken table[%c%c%c%c]", char(tag >> 24), char(tag >> 16),
                  char(tag >> 8), char(tag));
    quit(msg);
}
