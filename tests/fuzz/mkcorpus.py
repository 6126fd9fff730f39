#!/usr/bin/python3
"""Writes the seed corpus of the fuzz target: small Macintosh TrueType fonts
packed by hand, each reaching a different road of a run.

usage: mkcorpus.py OUTDIR
       mkcorpus.py --regress NAME FILE   (one large regression input)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classic"))
import mkclassic  # noqa: E402

NGLYPHS = 10


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def sfnt(tables, version=b"true"):
    """An sfnt with the given {tag: bytes}, directory sorted by tag."""
    tags = sorted(tables)
    n = len(tags)
    p = 1
    while 2 * p <= n:
        p *= 2
    es = p.bit_length() - 1
    head = version + struct.pack(">HHHH", n, 16 * p, es, 16 * n - 16 * p)
    off = 12 + 16 * n
    dirent, body = b"", b""
    for t in tags:
        data = tables[t]
        s = sum(struct.unpack(">%dI" % (len(pad4(data)) // 4), pad4(data))) & 0xFFFFFFFF
        dirent += struct.pack(">4sIII", t.encode("latin-1"), s, off + len(body), len(data))
        body += pad4(data)
    return head + dirent + body


def in_file(font, prefix=b""):
    """The input file: the font behind prefix, in whole 256-byte blocks."""
    b = prefix + font
    return b + b"\0" * (-len(b) % 256)


def head_tbl():
    return struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B,
                       1000, 0, 0, 0, -200, 1000, 800, 0, 8, 2, 0, 0)


def hhea_tbl():
    return struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 1000, 1,
                       0, 0, 0, 0, 0, 0, 0, NGLYPHS)


def maxp_tbl():
    return struct.pack(">IH", 0x00005000, NGLYPHS)


def hmtx_tbl():
    return struct.pack(">" + "Hh" * NGLYPHS, *([500, 0] * NGLYPHS))


def loca_tbl():
    return struct.pack(">%dH" % (NGLYPHS + 1), *([0] * (NGLYPHS + 1)))


def glyf_tbl():
    return b"\0" * 4


def post_tbl():
    return struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)


def os2_tbl():
    return struct.pack(">HhHHHhhhhhhhhhhh10sIIII4sHHHhhhHHII", 1, 500, 400, 5, 0, 500, 500,
                       0, 100, 500, 500, 0, 400, 50, 300, 0, b"\0" * 10, 1, 0, 0, 0, b"GW  ",
                       0x40, 0x20, 0x7E, 800, -200, 0, 1000, 200, 1, 0)


def name_tbl(recs):
    """recs: (platform, encoding, language, nameID, bytes)."""
    store = b""
    rr = b""
    for pid, eid, lid, nid, s in recs:
        rr += struct.pack(">HHHHHH", pid, eid, lid, nid, len(s), len(store))
        store += s
    return struct.pack(">HHH", 0, len(recs), 6 + len(rr)) + rr + store


ROMAN = [(1, 0, 0, 0, b"(c) nobody"), (1, 0, 0, 1, b"Seed"), (1, 0, 0, 2, b"Regular")]


def fmt4(segs, gids=()):
    """segs: (start, end, delta, rangeOffset); a final 0xFFFF segment is added."""
    segs = list(segs) + [(0xFFFF, 0xFFFF, 1, 0)]
    n = len(segs)
    p = 1
    while 2 * p <= n:
        p *= 2
    body = struct.pack(">%dH" % n, *[s[1] for s in segs]) + b"\0\0"
    body += struct.pack(">%dH" % n, *[s[0] for s in segs])
    body += struct.pack(">%dh" % n, *[(s[2] + 0x8000) % 0x10000 - 0x8000 for s in segs])
    body += struct.pack(">%dH" % n, *[s[3] for s in segs])
    body += struct.pack(">%dH" % len(gids), *gids)
    hdr = struct.pack(">HHHHHHH", 4, 14 + len(body), 0, 2 * n, 2 * p, p.bit_length() - 1,
                      2 * n - 2 * p)
    return hdr + body


def cmap_tbl(subs):
    """subs: list of ((platform, encoding), subtable bytes)."""
    recs, data = b"", b""
    base = 4 + 8 * len(subs)
    for (pid, eid), s in subs:
        recs += struct.pack(">HHI", pid, eid, base + len(data))
        data += pad4(s)
    return struct.pack(">HH", 0, len(subs)) + recs + data


# 'A' to 'I' map to glyphs 1 to 9.
PLAIN_CMAP = cmap_tbl([((0, 3), fmt4([(0x41, 0x49, 1 - 0x41, 0)]))])


def base_tables(with_os2=True, cmap=PLAIN_CMAP, names=ROMAN):
    t = {"cmap": cmap, "glyf": glyf_tbl(), "head": head_tbl(), "hhea": hhea_tbl(),
         "hmtx": hmtx_tbl(), "loca": loca_tbl(), "maxp": maxp_tbl(), "name": name_tbl(names),
         "post": post_tbl()}
    if with_os2:
        t["OS/2"] = os2_tbl()
    return t


def big_metrics(h, w, bx=0, by=None, ha=None, va=None):
    return struct.pack(">BBbbBbbB", h, w, bx, h if by is None else by, w + 1 if ha is None else ha,
                       0, 0, h + 1 if va is None else va)


def bits(rows):
    """Rows of '0'/'1' strings, bit-aligned, most significant bit first."""
    s = "".join(rows)
    s += "0" * (-len(s) % 8)
    return bytes(int(s[i:i + 8], 2) for i in range(0, len(s), 8))


GLYPH5 = ["01110", "10001", "11111", "10001", "10001"]   # 5 x 5


def sub_25(first, last, bdat, imgs, size=None):
    """Index format 2 / image format 5: one size and metrics for the range;
    a size below the metrics' cuts every image short."""
    size = len(bits(GLYPH5)) if size is None else size
    off = len(bdat)
    for i in range(last - first + 1):
        bdat += bits(imgs[i % len(imgs)]).ljust(size, b"\0")[:size]
    return struct.pack(">HHII", 2, 5, off, size) + big_metrics(5, 5), bdat


def sub_17(first, last, bdat, imgs, cut=None):
    """Index format 1 / image format 7: metrics and image per glyph; cut
    maps a glyph's place in the range to the bytes its image keeps."""
    off = len(bdat)
    offs = []
    d = b""
    for i in range(last - first + 1):
        rows = imgs[i % len(imgs)]
        offs.append(len(d))
        if rows:   # an empty entry: a glyph without an image
            img = big_metrics(len(rows), len(rows[0]), bx=i % 3 - 1) + bits(rows)
            d += img[:(cut or {}).get(i, len(img))]
    offs.append(len(d))
    bdat += d
    return struct.pack(">HHI", 1, 7, off) + struct.pack(">%dI" % len(offs), *offs), bdat


def sub_31(first, last, bdat, imgs):
    """Index format 3 / image format 1: not exported, only reported."""
    off = len(bdat)
    offs, d = [], b""
    for i in range(last - first + 1):
        offs.append(len(d))
        d += struct.pack(">BBbbB", 5, 5, 0, 5, 6) + bytes(5)
    offs.append(len(d))
    bdat += d
    body = struct.pack(">HHI", 3, 1, off) + struct.pack(">%dH" % len(offs), *offs)
    return pad4(body), bdat


IMGS = [GLYPH5, ["1"], ["00000", "00000"], ["10", "01", "10"]]


def pixels(rows, depth, aligned):
    """Rows of '0'/'1' as depth-bit pixels (ink at levels that vary along
    the row), each row on a new byte when aligned."""
    top = (1 << depth) - 1
    s = ""
    for r in rows:
        for x, c in enumerate(r):
            s += format(top - x % 2 * (top // 3) if c == "1" else 0, "0%db" % depth)
        if aligned:
            s += "0" * (-len(s) % 8)
    s += "0" * (-len(s) % 8)
    return bytes(int(s[i:i + 8], 2) for i in range(0, len(s), 8))


def sub_any(ifmt, imgfmt, first, last, bdat, depth):
    """Any index format with any image format. Constant-size subtables (2,
    5) hold GLYPH5 everywhere; composites (8, 9) are glyphs 1 and 3; the
    sparse ones (4, 5) leave out their second glyph."""
    imgs = []
    for k in range(last - first + 1):
        rows = GLYPH5 if ifmt in (2, 5) else IMGS[k % len(IMGS)]
        h, w = len(rows), len(rows[0])
        if imgfmt in (8, 9):
            head = struct.pack(">BBbbBx", 8, 8, 0, 8, 9) if imgfmt == 8 else big_metrics(8, 8)
            img = head + struct.pack(">HHbbHbb", 2, 1, 0, 0, 3, 2, 1)
        elif imgfmt == 5:
            img = pixels(rows, depth, False)
        else:
            head = struct.pack(">BBbbB", h, w, 0, h, w + 1) if imgfmt in (1, 2) else \
                big_metrics(h, w)
            img = head + pixels(rows, depth, imgfmt in (1, 6))
        imgs.append(img)
    off, d, body = len(bdat), b"", b""
    if ifmt in (1, 3):
        offs = []
        for img in imgs:
            offs.append(len(d))
            d += img
        offs.append(len(d))
        body = struct.pack(">%d%s" % (len(offs), "I" if ifmt == 1 else "H"), *offs)
    elif ifmt == 4:
        pairs = []
        for k, img in enumerate(imgs):
            if k != 1:
                pairs.append((first + k, len(d)))
                d += img
        pairs.append((0, len(d)))
        body = struct.pack(">I", len(pairs) - 1) + b"".join(struct.pack(">HH", *q) for q in pairs)
    else:
        keep = [k for k in range(len(imgs)) if ifmt == 2 or k != 1]
        d = b"".join(imgs[k] for k in keep)
        body = struct.pack(">I", len(imgs[0])) + big_metrics(5, 5)
        if ifmt == 5:
            body += struct.pack(">I%dH" % len(keep), len(keep), *[first + k for k in keep])
    return struct.pack(">HHI", ifmt, imgfmt, off) + body, bdat + d


# The ranges by kind. Damaged: images of 3 bytes for 5 x 5 metrics; the
# first glyph's pixels cut to 2 bytes, the fourth's image to 5 bytes, inside
# its metrics.
SUBS = {"25": sub_25, "17": sub_17, "31": sub_31,
        "25short": lambda f, l, b, i: sub_25(f, l, b, i, size=3),
        "17short": lambda f, l, b, i: sub_17(f, l, b, i, cut={0: 8 + 2, 3: 5})}


# Strikes whose second one is made bitDepth 3 (see seeds).
DEPTH_3 = [(8, [("25", 1, 9)]),
           (10, [("25", 1, 2), ("17", 3, 4), ((1, 6), 5, 6), ((3, 2), 7, 7), ((5, 5), 8, 9)])]


def with_depth(t, strike, depth):
    """t with the bitDepth of one of its strikes set to depth."""
    at = 8 + 48 * strike + 46
    t["bloc"] = t["bloc"][:at] + bytes([depth]) + t["bloc"][at + 1:]
    return t


def strikes(specs):
    """specs: per strike (ppem, [(kind, first, last)]) or (ppem, [...], bitDepth);
    kind is "25", "17", "31" or a pair (indexFormat, imageFormat). Returns
    bloc, bdat."""
    bdat = struct.pack(">I", 0x00020000)
    n = len(specs)
    sizes, arrays = b"", b""
    arr_base = 8 + 48 * n
    for entry in specs:
        ppem, rngs, depth = entry if len(entry) == 3 else entry + (1,)
        ista = b""
        subs = b""
        hdr_len = 8 * len(rngs)
        for kind, first, last in rngs:
            if isinstance(kind, tuple):
                sub, bdat = sub_any(*kind, first, last, bdat, depth)
            else:
                sub, bdat = SUBS[kind](first, last, bdat, IMGS)
            ista += struct.pack(">HHI", first, last, hdr_len + len(subs))
            subs += pad4(sub)
        arr_off = arr_base + len(arrays)
        line = struct.pack(">bbbBbbbbbbbb", ppem, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
        sizes += struct.pack(">IIII", arr_off, len(ista) + len(subs), len(rngs), 0)
        sizes += line + line
        sizes += struct.pack(">HHBBBb", 1, NGLYPHS - 1, ppem, ppem, depth, 1)
        arrays += ista + subs
    bloc = struct.pack(">II", 0x00020000, n) + sizes + arrays
    return bloc, bdat


def with_strikes(t, specs):
    t["bloc"], t["bdat"] = strikes(specs)
    return t


def bitmap_only():
    """A bitmap-only face: bhed for head; no glyf, loca, hhea, hmtx."""
    t = base_tables()
    t["bhed"] = t.pop("head")
    for tag in ("glyf", "loca", "hhea", "hmtx"):
        del t[tag]
    return t


def seeds():
    s = {}
    s["plain"] = in_file(sfnt(base_tables()))
    s["no_os2"] = in_file(sfnt(base_tables(with_os2=False)))
    s["strike_25"] = in_file(sfnt(with_strikes(base_tables(), [(8, [("25", 1, 9)])])))
    s["strike_17"] = in_file(sfnt(with_strikes(base_tables(), [(12, [("17", 1, 9)])])))
    s["strike_31"] = in_file(sfnt(with_strikes(base_tables(), [(9, [("31", 1, 9)])])))
    s["strike_mixed"] = in_file(sfnt(with_strikes(
        base_tables(), [(8, [("25", 1, 3), ("17", 4, 6), ("31", 7, 9)])])))
    s["strikes_three"] = in_file(sfnt(with_strikes(base_tables(with_os2=False), [
        (8, [("25", 1, 9)]), (12, [("17", 1, 5), ("25", 6, 9)]), (16, [("17", 2, 9)])])))
    s["strike_overlap"] = in_file(sfnt(with_strikes(
        base_tables(), [(10, [("25", 1, 6), ("17", 3, 9), ("25", 5, 5)])])))
    s["strike_same_ppem"] = in_file(sfnt(with_strikes(
        base_tables(), [(8, [("25", 1, 9)]), (8, [("17", 1, 9)])])))
    s["strike_none"] = in_file(sfnt(with_strikes(base_tables(), [])))
    s["strike_no_ranges"] = in_file(sfnt(with_strikes(base_tables(), [(14, [])])))
    # Damaged images of the two oldest pairs, a good range behind each, and a
    # strike of every kind of range at the undefined bitDepth 3 (read as 1
    # bit), behind a good one.
    s["strike_short_25"] = in_file(sfnt(with_strikes(
        base_tables(), [(8, [("25short", 1, 4), ("25", 5, 9)])])))
    s["strike_short_17"] = in_file(sfnt(with_strikes(
        base_tables(), [(8, [("17short", 1, 5), ("17", 6, 9)])])))
    s["strike_depth_3"] = in_file(sfnt(with_depth(with_strikes(base_tables(), DEPTH_3), 1, 3)))

    # Segments that overlap, one mapped through glyphIdArray, one reversed.
    # The first segment's rangeOffset reaches past the 4 rangeOffset entries.
    ovl = fmt4([(0x20, 0x45, 0, 2 * 4), (0x40, 0x50, 1 - 0x40, 0), (0x60, 0x5F, 0, 0)],
               gids=[(i % NGLYPHS) for i in range(0x26)])
    cm = cmap_tbl([((1, 0), bytes(6)), ((0, 3), ovl), ((0, 3), fmt4([(0x30, 0x31, 0, 0)]))])
    s["cmap_overlap"] = in_file(sfnt(with_strikes(base_tables(cmap=cm),
                                                  [(8, [("25", 1, 9)])])))

    # Codes naming glyphs past the face's ten: a carried format 4 ('A'..'N'
    # to glyphs 1..14, U+FFFF to glyph 65535) with a format 12 beside it,
    # and a Macintosh map naming glyphs 200 and 255.
    past = fmt4([(0x41, 0x4E, 1 - 0x41, 0)])
    past = past[:-8] + struct.pack(">hH", 1 - 0x41, 0) + past[-4:]   # closing delta 0: glyph 65535
    g12 = struct.pack(">HHIII", 12, 0, 28, 0, 1) + struct.pack(">III", 0x10000, 0x10004, 8)
    cm = cmap_tbl([((0, 3), past), ((3, 10), g12)])
    s["cmap_past_glyphs"] = in_file(sfnt(with_strikes(base_tables(cmap=cm),
                                                      [(8, [("25", 1, 9)])])))
    mac = bytearray(struct.pack(">HHH", 0, 262, 0) + bytes(256))
    for code, g in ((0x41, 1), (0x42, 200), (0x43, 3), (0x8E, 255)):
        mac[6 + code] = g
    s["macmap_past_glyphs"] = in_file(sfnt(with_strikes(
        base_tables(cmap=cmap_tbl([((1, 0), bytes(mac))])), [(8, [("25", 1, 9)])])))

    jp = ROMAN + [(1, 1, 11, 0, b"\x83\x52\x83\x73\x81\x5b"),
                  (1, 1, 11, 1, b"\x93\xfa\x96\x7b\x8c\xea\x7e\x80"),
                  (1, 1, 11, 2, b"\x95\x57\x8f\x80\x82"),   # ends inside a character
                  (1, 0, 11, 1, b"passed over"), (3, 1, 0x409, 1, b"\0W\0i\0n")]
    s["names_jp"] = in_file(sfnt(with_strikes(base_tables(names=jp), [(8, [("17", 1, 9)])])))

    vt = base_tables()
    vt["gasp"] = struct.pack(">HHHH", 0, 1, 0xFFFF, 2)
    vt["vhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00011000, 500, -500, 0, 1000, 0, 0, 1000,
                             0, 1, 0, 0, 0, 0, 0, 0, NGLYPHS)
    vt["vmtx"] = struct.pack(">" + "Hh" * NGLYPHS, *([1000, 0] * NGLYPHS))
    vt["kern"] = struct.pack(">HH", 0, 0)   # not carried over
    s["vert_gasp"] = in_file(sfnt(with_strikes(vt, [(8, [("25", 1, 9)])])))

    # Every index format with every image format it can hold: a strike
    # each, and one whose glyphs 7-9 are composites of glyphs 1 and 3.
    for i in range(1, 6):
        fmts = (1, 2, 6, 7) + ((5,) if i in (2, 5) else ())
        specs = [(8 + k, [((i, f), 1, 9)]) for k, f in enumerate(fmts)]
        specs.append((20, [((i, 5 if i in (2, 5) else 2), 1, 6), ((i, 8), 7, 8), ((i, 9), 9, 9)]))
        s["index_%d" % i] = in_file(sfnt(with_strikes(base_tables(), specs)))
    s["grey"] = in_file(sfnt(with_strikes(base_tables(), [
        (8, [((1, 7), 1, 6), ((4, 9), 7, 9)], 2), (9, [((3, 1), 1, 9)], 4),
        (10, [((2, 5), 1, 4), ((5, 2), 5, 9)], 8)])))
    s["bitmap_only"] = in_file(sfnt(with_strikes(bitmap_only(), [(8, [("25", 1, 9)]),
                                                                (12, [((1, 6), 1, 9)])])))

    f = sfnt(with_strikes(base_tables(), [(8, [("25", 1, 9)])]))
    s["at_256"] = in_file(f, prefix=b"MacBinary junk".ljust(256, b"\xAA"))
    s["at_8"] = in_file(f, prefix=b"tru\0junk")

    # Classic bitmap fonts in a resource fork: a family of two sizes and
    # styles alone, and the same beside a tiny TrueType (the default face).
    s["classic_only"] = mkclassic.res_fork(classic_family())
    s["sfnt_and_classic"] = mkclassic.res_fork(
        [("sfnt", 128, "Seed", sfnt(base_tables(with_os2=False)))] + classic_family(sfnt_id=128))
    s.update(container_seeds(f))
    return s


def crc16(data):
    """CRC-16/XMODEM, as MacBinary II and BinHex keep it."""
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = (crc << 1 ^ 0x1021 if crc & 0x8000 else crc << 1) & 0xFFFF
    return crc


def res_fork(resources, dfont=False):
    """A resource fork of (type, id, name or None, bytes), data at 256."""
    data, doff = b"", []
    for _, _, _, d in resources:
        doff.append(len(data))
        data += struct.pack(">I", len(d)) + d
    types = []
    for r in resources:
        if r[0] not in types:
            types.append(r[0])
    tl, refs, names = struct.pack(">H", len(types) - 1), b"", b""
    for t in types:
        idx = [i for i, r in enumerate(resources) if r[0] == t]
        tl += t + struct.pack(">HH", len(idx) - 1, 2 + 8 * len(types) + len(refs))
        for i in idx:
            _, rid, name, _ = resources[i]
            noff = 0xFFFF
            if name is not None:
                noff = len(names)
                names += bytes([len(name)]) + name
            refs += struct.pack(">hHB", rid, noff, 0) + doff[i].to_bytes(3, "big") + bytes(4)
    map_off = 256 + len(data)
    hdr = struct.pack(">IIII", 256, map_off, len(data), 28 + len(tl) + len(refs) + len(names))
    fmap = (bytes(16) if dfont else hdr) + struct.pack(">IHHHH", 0, 0, 0, 28,
                                                       28 + len(tl) + len(refs))
    return hdr + bytes(240) + data + fmap + tl + refs + names


def container_seeds(f):
    """The containers a Mac font arrives in, around the small font f."""
    v1 = b"\0\1\0\0" + f[4:]
    fond = struct.pack(">HHHHhhhH", 0x8000, 1, 0x20, 0xFF, 0, 0, 0, 0) + bytes(42)
    fond += struct.pack(">HHHH", 0, 0, 0, 128)
    fork = res_fork([(b"FOND", 1, b"Kit", fond), (b"sfnt", 128, b"Kit", f),
                     (b"sfnt", 129, None, v1)])
    s = {"fork": fork, "dfont": res_fork([(b"sfnt", 128, b"Kit", v1)], dfont=True)}
    h = bytearray(128)
    h[1] = 3
    h[2:5] = b"Kit"
    h[65:73] = b"FFILmovr"
    struct.pack_into(">II", h, 83, 0, len(fork))
    h[122] = h[123] = 129
    struct.pack_into(">H", h, 124, crc16(bytes(h[:124])))
    s["macbinary"] = bytes(h) + fork + bytes(-len(fork) % 128)
    ad = struct.pack(">II", 0x00051607, 0x00020000) + bytes(16) + struct.pack(">H", 1)
    ad += struct.pack(">III", 2, 38, len(fork))
    s["appledouble"] = ad + fork
    # Both faces share one directory, whose offsets count from the file's start.
    face = bytearray(v1)
    for i in range(struct.unpack_from(">H", face, 4)[0]):
        o = 12 + 16 * i + 8
        struct.pack_into(">I", face, o, struct.unpack_from(">I", face, o)[0] + 20)
    s["ttc"] = b"ttcf" + struct.pack(">IIII", 0x00010000, 2, 20, 20) + bytes(face)
    return s


def classic_family(sfnt_id=None):
    """A FOND and two NFNTs, one with a glyph-width and an image-height
    table, of the 'A'..'I' images; resources for mkclassic.res_fork."""
    chars = {}
    for c in range(0x41, 0x4A):
        rows = IMGS[c % len(IMGS)]
        w = len(rows[0])
        rows = [r.replace("0", ".").replace("1", "#") for r in rows]
        rows = [r.ljust(w, ".") for r in rows] + ["." * w] * (7 - len(rows))
        chars[c] = (rows, c % 3, w + 1, (w + 1) * 256 + 0x40)
    ents = [(9, 0, 700), (10, 1, 701)] + ([(0, 0, sfnt_id)] if sfnt_id else [])
    return [("NFNT", 700, None, mkclassic.nfnt(chars, 0x41, 0x49, 5, 2, kern_max=-1)),
            ("NFNT", 701, None, mkclassic.nfnt(chars, 0x41, 0x49, 5, 2, ftype=0x9003)),
            ("FOND", 700, "Seed", mkclassic.fond(700, ents))]


def strike_flood():
    """20,000 strikes sharing one array of 50,000 unsupported ranges that all
    cover glyph 1: each strike stayed under its own cap, the run did not."""
    ns, nsub = 20000, 50000
    arr_off = 8 + 48 * ns
    ista = struct.pack(">HHI", 1, 1, 8 * nsub) * nsub
    sub = struct.pack(">HHIHH", 3, 1, 4, 0, 0)
    size = struct.pack(">IIII", arr_off, 0, nsub, 0) + bytes(24)
    size += struct.pack(">HHBBBb", 1, NGLYPHS - 1, 8, 8, 1, 1)
    t = base_tables()
    t["bloc"] = struct.pack(">II", 0x00020000, ns) + size * ns + ista + sub
    t["bdat"] = bytes(16)
    return in_file(sfnt(t))


def image_shared():
    """Four strikes whose overlapping ranges give every glyph one 255 x 255
    image inked at two corners (imageSize 0): each strike wrote 2 GB."""
    t = base_tables(cmap=cmap_tbl([((0, 3), fmt4([(0, 0xFFFE, 1, 0)]))]))
    img = bytearray((255 * 255 + 7) // 8)
    img[0] = 0x80
    img[-1] = 0x80 >> (255 * 255 - 1) % 8
    nr, ns = 3, 4
    sub = struct.pack(">HHII", 2, 5, 4, 0) + big_metrics(255, 255, 0, 0, 255, 255)
    ista = struct.pack(">HHI", 1, 0xFFFF, 8 * nr) * nr
    size = struct.pack(">IIII", 8 + 48 * ns, 0, nr, 0) + bytes(24)
    size += struct.pack(">HHBBBb", 1, 1, 8, 8, 1, 1)
    t["bloc"] = struct.pack(">II", 0x00020000, ns) + size * ns + ista + sub
    t["bdat"] = struct.pack(">I", 0x00020000) + bytes(img)
    return in_file(sfnt(t))


def hmtx_no_glyphs():
    """A bitmap-only face whose maxp counts no glyph: the hmtx made for it
    has no bytes, and was written from a null pointer."""
    t = bitmap_only()
    t["maxp"] = struct.pack(">IH", 0x00005000, 0)
    return in_file(sfnt(with_strikes(t, [(8, [("25", 1, 9)])])))


# Regression inputs made by check_regress.sh rather than committed.
REGRESS = {"strike_flood": strike_flood, "image_shared": image_shared,
           "hmtx_no_glyphs": hmtx_no_glyphs}


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--regress":
        with open(sys.argv[3], "wb") as f:
            f.write(REGRESS[sys.argv[2]]())
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in seeds().items():
        assert len(data) < 4096, name
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
