/*
 * Builds one strike file through an output window: header first, then glyph records, with the hash
 * table held in memory and put in its gap at close. open_bmf_at resets the counters and skips past
 * the table's place; put_slot and add_rec then go in pairs, or put_recs takes a batch. Both keep
 * area_len at the place of the next record, which the slots point to. Without to_file the slots
 * are still filled, but nothing is written. A failed write ends in quit.
 */
#include "bmf_out/bmf.h"
#include <cstring>
#include "base/quit.h"
#include "bmf_out/bmp2bmf.h"
#include "platform/byteord.h"

static_assert(bmf_rec_max <= of_slack, "a record is built in place in the output window");

uint32_t hash_slots(uint32_t cnt)
{
    uint32_t h = 1;
    // 0 and 1 both give 1, 100 gives 128. A power of two lets take_slot wrap with a mask.
    while (h < cnt)
        h *= 2;
    return h;
}

static void bmf_check(bool ok)
{
    if (!ok)
        quit(bmf_write_err);
}

static uint64_t area_start(const bmf_file &b)
{
    // With names of 4 and 7 bytes the header is 49 bytes, so 128 slots put the area at 49 + 1024 =
    // 1073.
    return b.hdr_len + uint64_t(bmf_slot_len) * b.nslot;
}

std::string bmf_path(const std::string &ofn, int ppem)
{
    return ofn + "_" + std::to_string(ppem);
}

void open_bmf(bmf_file &b, glyphwain::sink &sink, const bmf_names &nm, uint32_t hashsize,
              unsigned char ppem, const std::string &ofn, logbuf &log)
{
    open_bmf_at(b, sink, nm, hashsize, ppem, bmf_path(ofn, ppem), log);
}

void open_bmf_at(bmf_file &b, glyphwain::sink &sink, const bmf_names &nm, uint32_t hashsize,
                 unsigned char ppem, const std::string &path, logbuf &log)
{
    if (b.to_file) {
        lprintf(log, "open for output(bmf-%dpt)\n", ppem);
        if (const int e = of_open(b.out, sink, path, bmf_mime))
            quit_open(e, "bmf", path);
    }

    const size_t lf = std::strlen(nm.family), ls = std::strlen(nm.style);
    b.hdr_len = bmf_hdr_len(uint32_t(lf), uint32_t(ls));
    b.nslot = hashsize;
    b.used = 0;
    b.area_len = 0;
    // Room for names of up to 255 bytes each; the copies below take their ending zeros too.
    unsigned char h[bmf_hdr_len(255, 255)] = {};
    put_be32(h, bmf_magic);
    put_be32(h + bmf_h_len, b.hdr_len);
    put_be16(h + bmf_h_lf, static_cast<uint16_t>(lf));
    put_be16(h + bmf_h_ls, static_cast<uint16_t>(ls));
    // The mask of 65536 slots still fits 16 bits; the count would not.
    put_be16(h + bmf_h_mask, static_cast<uint16_t>(hashsize - 1));
    put_be16(h + bmf_h_size, ppem);
    put_be16(h + bmf_h_const, bmf_const);
    std::memcpy(h + bmf_fixed_hdr, nm.family, lf + 1);
    std::memcpy(h + bmf_fixed_hdr + lf + 1, nm.style, ls + 1);
    if (b.to_file)
        bmf_check(of_write(b.out, h, b.hdr_len));

    b.slots.resize(size_t(bmf_slot_len) * hashsize);
    for (uint32_t s = 0; s < hashsize; s++) {
        unsigned char *q = &b.slots[bmf_slot_len * size_t(s)];
        std::memset(q, 0, bmf_slot_len);
        // The offset alone marks a slot free, since code 0 is a valid entry.
        put_be32(q + bmf_s_off, bmf_free_slot);
    }
    // The glyph area is written from its place on.
    if (b.to_file)
        bmf_check(of_skip(b.out, area_start(b)));
}

// Enters code with a record at off in the glyph area; a slot is free.
static void take_slot(bmf_file &b, unsigned short code, uint64_t off)
{
    const uint32_t mask = b.nslot - 1;
    uint32_t s = bmf_hash(code, mask);
    unsigned char *slots = b.slots.data();
    // Linear probing: code 0x41 with mask 127 starts at slot 24, then tries 25, and wraps from 127
    // to 0. Without a free slot this would never end, so callers check first.
    while (get_be32(slots + bmf_slot_len * size_t(s) + bmf_s_off) != bmf_free_slot)
        s = (s + 1) & mask;
    unsigned char *q = slots + bmf_slot_len * size_t(s);
    put_be32(q + bmf_s_off, static_cast<uint32_t>(area_start(b) + off));
    put_be16(q + bmf_s_code, code);
    b.used++;
}

bool put_slot(bmf_file &b, unsigned short code, logbuf &log)
{
    if (b.used == b.nslot) {
        bits_warn(log, "hash table full, code %04x dropped\n", code);
        return false;
    }
    // The record must be appended before the next put_slot, or two codes share an offset.
    take_slot(b, code, b.area_len);
    return true;
}

unsigned char *rec_room(bmf_file &b)
{
    return of_room(b.out);
}

void add_rec(bmf_file &b, int len)
{
    if (b.to_file)
        bmf_check(of_add(b.out, size_t(len)));
    b.area_len += uint64_t(len);
}

bool put_recs(bmf_file &b, const unsigned char *bytes, const uint16_t *codes,
              const uint32_t *ends, size_t n)
{
    if (b.nslot - b.used < n)
        return false;
    for (size_t k = 0; k < n; k++)
        take_slot(b, codes[k], b.area_len + (k ? ends[k - 1] : 0));
    if (n) {
        if (b.to_file)
            bmf_check(of_write(b.out, bytes, ends[n - 1]));
        b.area_len += ends[n - 1];
    }
    return true;
}

void close_bmf(bmf_file &b, const bmf_names &nm, int &out)
{
    if (!b.to_file)
        return;
    bmf_check(of_write(b.out, nm.copyright, std::strlen(nm.copyright)));
    // Empties the window before the table goes to its own place, ahead of the bytes already
    // written.
    bmf_check(of_flush(b.out));
    bmf_check(of_put(b.out, b.slots.data(), b.slots.size(), b.hdr_len));
    out = of_release(b.out);
}

void commit_bmf(glyphwain::sink &sink, int &out, logbuf &log)
{
    const int id = out;
    // Cleared first, so the id is given up even if the commit fails.
    out = -1;
    bmf_check(sink.commit(id));
    // The sink types the file as it keeps it.
    lprintf(log, "set MIME\n");
}
