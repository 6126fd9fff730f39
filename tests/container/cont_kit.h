// Packs the containers a Mac font arrives in, for the tests: resource forks
// and dfonts, MacBinary, AppleSingle/AppleDouble, BinHex, collections; and
// puts bytes in a temporary file read back through inp_file.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "container/crc16.h"
#include "sfnt_in/inp.h"
#include "support/font_kit.h"

// The input as a temporary file, closed when it goes.
struct tmp_inp {
    inp_file f;
    explicit tmp_inp(const bytes &b)
    {
        FILE *t = std::tmpfile();
        if (!b.empty())
            std::fwrite(b.data(), 1, b.size(), t);
        std::fflush(t);
        f.fd = dup(fileno(t));
        f.size = b.size();
        std::fclose(t);
    }
    ~tmp_inp() { close(f.fd); }
    tmp_inp(const tmp_inp &) = delete;
    tmp_inp &operator=(const tmp_inp &) = delete;
};

inline void put16(bytes &b, size_t off, uint32_t v)
{
    b.at(off) = uint8_t(v >> 8);
    b.at(off + 1) = uint8_t(v);
}

inline uint32_t tag_of(const std::string &s)
{
    return uint32_t(uint8_t(s.at(0))) << 24 | uint32_t(uint8_t(s.at(1))) << 16 |
           uint32_t(uint8_t(s.at(2))) << 8 | uint8_t(s.at(3));
}

inline uint16_t crc_of(const bytes &b, size_t off, size_t n)
{
    rdr r;
    rd_sub(rdr{b.data(), b.size()}, off, n, r);
    return crc16(0, r);
}

// The version word 1.0 as a string.
inline const std::string k_v1("\0\1\0\0", 4);

// A small sfnt whose tables are recognisable by seed.
inline bytes tiny_sfnt(const std::string &version = "true", uint8_t seed = 1)
{
    return make_sfnt({{"head", bytes(54, seed)}, {"name", bytes(6, uint8_t(seed + 1))}}, version);
}

// One resource, given in data order.
struct rsrc {
    std::string type;
    int16_t id;
    bytes data;
    const char *name = nullptr;   // none when null
    uint8_t attr = 0;
};

struct fork_img {
    bytes b;
    std::vector<uint32_t> at;   // fork offset of each resource's bytes, in the order given
    uint32_t map_off = 0;
    uint32_t type_list = 0;     // fork offset of the type list
};

// A fork with the data at 256 in the order given, the types in the order of
// their first resource, and each type's references sorted by ID. A dfont's
// map leaves its copy of the header zero.
inline fork_img make_fork(const std::vector<rsrc> &rs, bool dfont = false)
{
    fork_img o;
    bytes data;
    std::vector<uint32_t> doff;
    for (const rsrc &r : rs) {
        doff.push_back(uint32_t(data.size()));
        add32(data, uint32_t(r.data.size()));
        o.at.push_back(256 + uint32_t(data.size()));
        data.insert(data.end(), r.data.begin(), r.data.end());
    }
    std::vector<std::string> types;
    for (const rsrc &r : rs)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    bytes tl, refs, names;
    add16(tl, types.empty() ? 0xFFFF : uint32_t(types.size() - 1));
    const uint32_t refs_at = 2 + 8 * uint32_t(types.size());
    for (const std::string &t : types) {
        std::vector<size_t> idx;
        for (size_t i = 0; i < rs.size(); i++)
            if (rs[i].type == t)
                idx.push_back(i);
        std::stable_sort(idx.begin(), idx.end(),
                         [&](size_t a, size_t b) { return rs[a].id < rs[b].id; });
        add_str(tl, t);
        add16(tl, uint32_t(idx.size() - 1));
        add16(tl, refs_at + uint32_t(refs.size()));
        for (size_t i : idx) {
            add16(refs, uint16_t(rs[i].id));
            if (rs[i].name) {
                add16(refs, uint32_t(names.size()));
                names.push_back(uint8_t(std::string(rs[i].name).size()));
                add_str(names, rs[i].name);
            } else {
                add16(refs, 0xFFFF);
            }
            refs.push_back(rs[i].attr);
            refs.push_back(uint8_t(doff[i] >> 16));
            add16(refs, doff[i] & 0xFFFF);
            add32(refs, 0);
        }
    }
    const uint32_t map_off = 256 + uint32_t(data.size());
    const uint32_t map_len = 28 + uint32_t(tl.size() + refs.size() + names.size());
    bytes hdr;
    add32(hdr, 256);
    add32(hdr, map_off);
    add32(hdr, uint32_t(data.size()));
    add32(hdr, map_len);
    o.b = hdr;
    o.b.resize(256, 0);
    o.b.insert(o.b.end(), data.begin(), data.end());
    if (dfont)
        o.b.resize(o.b.size() + 16, 0);
    else
        o.b.insert(o.b.end(), hdr.begin(), hdr.end());
    add32(o.b, 0);   // next-map handle
    add16(o.b, 0);   // file reference
    add16(o.b, 0);   // attributes
    add16(o.b, 28);
    add16(o.b, 28 + uint32_t(tl.size() + refs.size()));
    o.b.insert(o.b.end(), tl.begin(), tl.end());
    o.b.insert(o.b.end(), refs.begin(), refs.end());
    o.b.insert(o.b.end(), names.begin(), names.end());
    o.map_off = map_off;
    o.type_list = map_off + 28;
    return o;
}

// MacBinary of version 1, 2 or 3 (with a secondary header of sec bytes).
inline bytes make_macbin(const std::string &name, const bytes &data, const bytes &rsrc, int ver,
                         uint16_t sec = 0)
{
    bytes h(128, 0);
    h[1] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), h.begin() + 2);
    std::copy_n("FFILDMOV", 8, h.begin() + 65);
    put32(h, 83, uint32_t(data.size()));
    put32(h, 87, uint32_t(rsrc.size()));
    if (ver >= 2) {
        put16(h, 120, sec);
        h[122] = ver == 2 ? 129 : 130;
        h[123] = 129;
        if (ver == 3)
            std::copy_n("mBIN", 4, h.begin() + 102);
        put16(h, 124, crc_of(h, 0, 124));
    }
    bytes b = h;
    b.resize(b.size() + ((sec + 127) & ~127u), 0x5A);
    for (const bytes *fk : {&data, &rsrc}) {
        b.insert(b.end(), fk->begin(), fk->end());
        b.resize((b.size() + 127) & ~size_t(127), 0);
    }
    return b;
}

struct as_part {
    uint32_t id;
    uint32_t off;   // where its bytes go
    bytes data;
};

// AppleSingle or AppleDouble with its entries where asked (the rest zero).
inline bytes make_apple(bool dbl, const std::vector<as_part> &parts)
{
    bytes b;
    add32(b, dbl ? 0x00051607 : 0x00051600);
    add32(b, 0x00020000);
    b.resize(24, 0);
    add16(b, uint32_t(parts.size()));
    for (const as_part &p : parts) {
        add32(b, p.id);
        add32(b, p.off);
        add32(b, uint32_t(p.data.size()));
    }
    for (const as_part &p : parts) {
        if (b.size() < p.off + p.data.size())
            b.resize(p.off + p.data.size(), 0);
        std::copy(p.data.begin(), p.data.end(), b.begin() + p.off);
    }
    return b;
}

// The decoded BinHex stream of the forks: header, data, resource fork, each
// with its CRC. damage: 0 none, 1 header CRC, 2 data CRC, 3 resource CRC.
inline bytes hqx_raw(const std::string &name, const bytes &data, const bytes &rsrc, int damage = 0)
{
    bytes raw;
    raw.push_back(uint8_t(name.size()));
    add_str(raw, name);
    raw.push_back(0);
    add_str(raw, "FFILDMOV");
    add16(raw, 0);
    add32(raw, uint32_t(data.size()));
    add32(raw, uint32_t(rsrc.size()));
    add16(raw, crc_of(raw, 0, raw.size()) ^ (damage == 1));
    raw.insert(raw.end(), data.begin(), data.end());
    add16(raw, crc_of(data, 0, data.size()) ^ (damage == 2));
    raw.insert(raw.end(), rsrc.begin(), rsrc.end());
    add16(raw, crc_of(rsrc, 0, rsrc.size()) ^ (damage == 3));
    return raw;
}

// Runs of 3 to 255 equal bytes as byte 0x90 count; a 0x90 as 0x90 0.
inline bytes hqx_rle(const bytes &raw)
{
    bytes rle;
    for (size_t i = 0; i < raw.size();) {
        size_t n = 1;
        while (i + n < raw.size() && raw[i + n] == raw[i] && n < 255)
            n++;
        rle.push_back(raw[i]);
        if (raw[i] == 0x90)
            rle.push_back(0);
        if (n >= 3) {
            rle.push_back(0x90);
            rle.push_back(uint8_t(n));
        } else {
            n = 1;
        }
        i += n;
    }
    return rle;
}

// The text: the intro line, then the 6-bit characters between colons in
// lines of 64 (nl the line break).
inline std::string hqx_text(const bytes &rle, const std::string &nl = "\n")
{
    static const char alpha[] =
        "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    std::string enc;
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t c : rle) {
        acc = acc << 8 | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            enc.push_back(alpha[acc >> bits & 63]);
        }
    }
    if (bits > 0)
        enc.push_back(alpha[acc << (6 - bits) & 63]);
    std::string t = "(This file must be converted with BinHex 4.0)" + nl + ":";
    for (size_t i = 0; i < enc.size(); i++) {
        if ((i + 1) % 64 == 0)
            t += nl;
        t.push_back(enc[i]);
    }
    return t + ":" + nl;
}

inline std::string make_hqx(const std::string &name, const bytes &data, const bytes &rsrc,
                            int damage = 0)
{
    return hqx_text(hqx_rle(hqx_raw(name, data, rsrc, damage)));
}

inline bytes text_bytes(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

// A collection of the given sfnts, their table offsets moved to count from
// the start of the file.
inline bytes make_ttc(const std::vector<bytes> &fonts)
{
    bytes b;
    add_str(b, "ttcf");
    add32(b, 0x00010000);
    add32(b, uint32_t(fonts.size()));
    b.resize(12 + 4 * fonts.size(), 0);
    for (size_t i = 0; i < fonts.size(); i++) {
        b.resize((b.size() + 3) & ~size_t(3), 0);
        const uint32_t at = uint32_t(b.size());
        put32(b, 12 + 4 * i, at);
        bytes f = fonts[i];
        for (uint32_t k = 0; k < at16(f, 4); k++)
            put32(f, 12 + 16 * k + 8, at32(f, 12 + 16 * k + 8) + at);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}
