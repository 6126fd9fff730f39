#!/usr/bin/python3
"""Writes the containers a Mac font arrives in, around real font files.

    mkcont.py OUTDIR

Writes into OUTDIR, and lists in OUTDIR/manifest.json what each file holds
(the faces with their places and source fonts, the forks with the bytes
they hold), for check_cont.py to hold against the reader and against
independent readers:

  fork.rsrc         resource fork: vers (whose text has "true" on a multiple
                    of 4), FOND, sfnt 128 at 2 mod 4, sfnt 129
  suitcase3.dfont   three sfnt whose data order is not their ID order
  mb1/mb2/mb3.bin   MacBinary I, II, III of fork.rsrc
  mb2-dfont.bin     MacBinary II whose data fork is suitcase3.dfont
  single.as         AppleSingle: a .ttf data fork and fork.rsrc
  ad82/ad3810/ad209._font
                    AppleDouble as older copyfile, the kernel and newer
                    copyfile (a 57-byte quarantine attribute) write it
  font.hqx          BinHex 4.0: a .ttf data fork and fork.rsrc
  two.ttc           a collection of two faces (written by fontTools)
"""
import json
import os
import struct
import sys

from fontTools.ttLib import TTFont, TTCollection

FONTS = "/usr/share/fonts/truetype/dejavu"
REGULAR = FONTS + "/DejaVuSans.ttf"
BOLD = FONTS + "/DejaVuSans-Bold.ttf"
OBLIQUE = FONTS + "/DejaVuSans-Oblique.ttf"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def as_true(data):
    """The sfnt with the version word of a classic Mac TrueType font."""
    return b"true" + data[4:]


def _crc_table():
    t = []
    for i in range(256):
        c = i << 8
        for _ in range(8):
            c = ((c << 1) ^ 0x1021) if c & 0x8000 else c << 1
        t.append(c & 0xFFFF)
    return t


CRC_TAB = _crc_table()


def crc16(data, crc=0):
    """CRC-16/XMODEM: polynomial 0x1021, initial 0."""
    for b in data:
        crc = ((crc << 8) & 0xFFFF) ^ CRC_TAB[(crc >> 8) ^ b]
    return crc


def pstr(s):
    b = s.encode("mac_roman")
    return bytes([len(b)]) + b


# --- Resource forks -------------------------------------------------------

def fond(family_id, members):
    """A FOND: the 52-byte header and an association table of
    (size, style, resource ID); no width, kerning or style tables."""
    hdr = struct.pack(">HHHHhhhH", 0x8000, family_id, 0x20, 0xFF, 0, 0, 0, 0)
    hdr += struct.pack(">III", 0, 0, 0) + b"\0" * 18 + b"\0" * 4 + struct.pack(">H", 2)
    assert len(hdr) == 52
    assoc = struct.pack(">H", len(members) - 1)
    for size, style, rid in members:
        assoc += struct.pack(">HHH", size, style, rid)
    return hdr + assoc


def res_fork(resources, dfont=False):
    """A resource fork of (type, id, name or None, attr, data), the data in
    the order given and at 256; types in the order of their first resource,
    references by ID. Returns the fork and the fork offset of each
    resource's bytes."""
    data = b""
    at, doff = [], []
    for _, _, _, _, d in resources:
        doff.append(len(data))
        at.append(256 + len(data) + 4)
        data += struct.pack(">I", len(d)) + d
    types = []
    for r in resources:
        if r[0] not in types:
            types.append(r[0])
    tl = struct.pack(">H", len(types) - 1)
    refs = b""
    names = b""
    refs_at = 2 + 8 * len(types)
    for t in types:
        idx = sorted((i for i, r in enumerate(resources) if r[0] == t), key=lambda i: resources[i][1])
        tl += t + struct.pack(">HH", len(idx) - 1, refs_at + len(refs))
        for i in idx:
            _, rid, name, attr, _ = resources[i]
            if name is None:
                noff = 0xFFFF
            else:
                noff = len(names)
                names += pstr(name)
            refs += struct.pack(">hHB", rid, noff, attr) + doff[i].to_bytes(3, "big") + b"\0" * 4
    map_off = 256 + len(data)
    map_len = 28 + len(tl) + len(refs) + len(names)
    hdr = struct.pack(">IIII", 256, map_off, len(data), map_len)
    fmap = (b"\0" * 16 if dfont else hdr) + struct.pack(">IHHHH", 0, 0, 0, 28, 28 + len(tl) + len(refs))
    fork = hdr + b"\0" * (256 - 16) + data + fmap + tl + refs + names
    return fork, at


def vers(long_text):
    """A vers resource: version 1.0 final, region 0, short and long strings."""
    return bytes([1, 0, 0x80, 0, 0, 0]) + pstr("1.0") + pstr(long_text)


def classic_fork():
    """fork.rsrc: the sfnt lands at 2 mod 4, behind a vers whose text has
    "true" on a multiple of 4, where a scan for the word would stop."""
    reg, bold = as_true(read(REGULAR)), as_true(read(BOLD))
    fd = fond(1024, [(0, 0, 128), (0, 1, 129)])
    assert len(fd) == 66
    # The vers text moves "true" onto a multiple of 4 and keeps the vers a
    # multiple of 4 long, so that the sfnt after FOND lands at 2 mod 4.
    layouts = ((pad, tail) for pad in range(4) for tail in range(4))
    for pad, tail in layouts:
        v = vers("x" * pad + "true type" + "y" * tail)
        if (260 + v.index(b"true")) % 4 == 0 and len(v) % 4 == 0:
            break
    res = [(b"vers", 1, None, 0, v), (b"FOND", 1024, "DejaVu Sans", 0, fd),
           (b"sfnt", 128, "DejaVu Sans", 0x20, reg), (b"sfnt", 129, "DejaVu Sans Bold", 0x20, bold)]
    fork, at = res_fork(res)
    assert at[2] % 4 == 2 and (at[0] + v.index(b"true")) % 4 == 0
    return fork, [("sfnt id 128 'DejaVu Sans'", REGULAR, "true", at[2]),
                  ("sfnt id 129 'DejaVu Sans Bold'", BOLD, "true", at[3])]


def suitcase3():
    """Three faces whose data order (Oblique, Regular, Bold) is not their
    ID order (128 Regular, 129 Bold, 130 Oblique)."""
    fd = fond(1024, [(0, 0, 128), (0, 1, 129), (0, 2, 130)])
    res = [(b"FOND", 1024, "DejaVu Sans", 0, fd),
           (b"sfnt", 130, "DejaVu Sans Oblique", 0, read(OBLIQUE)),
           (b"sfnt", 128, "DejaVu Sans", 0, read(REGULAR)),
           (b"sfnt", 129, "DejaVu Sans Bold", 0, read(BOLD))]
    fork, at = res_fork(res, dfont=True)
    return fork, [("sfnt id 130 'DejaVu Sans Oblique'", OBLIQUE, "00010000", at[1]),
                  ("sfnt id 128 'DejaVu Sans'", REGULAR, "00010000", at[2]),
                  ("sfnt id 129 'DejaVu Sans Bold'", BOLD, "00010000", at[3])]


# --- Wrappers ---------------------------------------------------------------

def pad128(b):
    return b + b"\0" * (-len(b) % 128)


def macbinary(name, data, rsrc, ver):
    h = bytearray(128)
    n = name.encode("mac_roman")
    h[1] = len(n)
    h[2:2 + len(n)] = n
    h[65:73] = b"FFILDMOV" if not rsrc else b"FFILmovr"
    struct.pack_into(">II", h, 83, len(data), len(rsrc))
    if ver >= 2:
        h[122] = 129 if ver == 2 else 130
        h[123] = 129
        if ver == 3:
            h[102:106] = b"mBIN"
        struct.pack_into(">H", h, 124, crc16(bytes(h[:124])))
    return bytes(h) + pad128(data) + pad128(rsrc), 128, 128 + len(pad128(data))


def apple(double, entries, size=None):
    """AppleSingle/AppleDouble with (id, offset, bytes) entries placed where given."""
    magic = 0x00051607 if double else 0x00051600
    b = bytearray(struct.pack(">II", magic, 0x00020000) + b"\0" * 16 + struct.pack(">H", len(entries)))
    for eid, off, d in entries:
        b += struct.pack(">III", eid, off, len(d))
    for eid, off, d in entries:
        if len(b) < off + len(d):
            b += b"\0" * (off + len(d) - len(b))
        b[off:off + len(d)] = d
    return bytes(b)


FINDER_INFO = b"FFILmovr" + b"\0" * 24


def xattr_block(attrs, fork_len):
    """Finder info, 2 bytes of padding, an ATTR header and its entries and
    data, as newer copyfile writes it: ends where the resource fork starts."""
    hdr_at = 50 + 32 + 2
    ents = b""
    for name, _ in attrs:
        n = name.encode() + b"\0"
        e = struct.pack(">IIHB", 0, 0, 0, len(n)) + n
        ents += e + b"\0" * (-len(e) % 4)
    data_at = hdr_at + 36 + len(ents)
    data_len = sum(len(v) for _, v in attrs)
    total = data_at + data_len + fork_len
    out = FINDER_INFO + b"\0\0" + b"ATTR" + struct.pack(">IIII", 0, total, data_at, data_len)
    out += b"\0" * 12 + struct.pack(">HH", 0, len(attrs))
    pos = data_at
    fixed = b""
    for name, v in attrs:
        n = name.encode() + b"\0"
        e = struct.pack(">IIHB", pos, len(v), 0, len(n)) + n
        fixed += e + b"\0" * (-len(e) % 4)
        pos += len(v)
    return out + fixed + b"".join(v for _, v in attrs)


QUARANTINE = b"0083;65a1b2c3;Safari;8E6D5B8A-3C5E-4C9B-A0B4-1E2F3A4B5C6D"[:57]


def binhex(name, data, rsrc):
    """BinHex 4.0 text, run-length coded, in lines of 64 characters."""
    n = name.encode("mac_roman")
    head = bytes([len(n)]) + n + b"\0" + b"FFILDMOV" + b"\0\0" + struct.pack(">II", len(data), len(rsrc))
    raw = head + struct.pack(">H", crc16(head))
    raw += data + struct.pack(">H", crc16(data)) + rsrc + struct.pack(">H", crc16(rsrc))
    rle = bytearray()
    i = 0
    while i < len(raw):
        c = raw[i]
        k = 1
        while i + k < len(raw) and raw[i + k] == c and k < 255:
            k += 1
        rle += b"\x90\x00" if c == 0x90 else bytes([c])
        if k >= 3:
            rle += bytes([0x90, k])
        else:
            k = 1
        i += k
    alpha = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"
    rle += b"\0" * (-len(rle) % 3)
    enc = bytearray()
    for j in range(0, len(rle), 3):
        v = rle[j] << 16 | rle[j + 1] << 8 | rle[j + 2]
        enc += bytes(alpha[v >> s & 63] for s in (18, 12, 6, 0))
    text = b":" + bytes(enc)
    lines = [text[k:k + 64] for k in range(0, len(text), 64)]
    return b"(This file must be converted with BinHex 4.0)\r\n" + b"\r\n".join(lines) + b":\r\n"


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    manifest = []

    def put(name, data, what, faces, forks):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        manifest.append({"file": name, "what": what,
                         "faces": [{"place": p, "src": s, "version": v, "dir_off": o} for p, s, v, o in faces],
                         "forks": [{"place": p, "bytes": b, "off": o} for p, b, o in forks]})

    fork, fork_faces = classic_fork()
    suit, suit_faces = suitcase3()
    for name, b in (("fork.ref", fork), ("suitcase3.ref", suit)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(b)

    def in_fork(pre, faces, off):
        return [(pre + " > " + p, s, v, off + o) for p, s, v, o in faces]

    put("fork.rsrc", fork, "dfont", in_fork("dfont", fork_faces, 0), [("dfont", "fork.ref", 0)])
    put("suitcase3.dfont", suit, "dfont", in_fork("dfont", suit_faces, 0),
        [("dfont", "suitcase3.ref", 0)])

    for ver, label in ((1, "MacBinary I"), (2, "MacBinary II"), (3, "MacBinary III")):
        b, _, roff = macbinary("DejaVu Sans", b"", fork, ver)
        put("mb%d.bin" % ver, b, label, in_fork(label + " > resource fork", fork_faces, roff),
            [(label + " > resource fork", "fork.ref", roff)])
    b, doff, _ = macbinary("DejaVu Sans.dfont", suit, b"", 2)
    put("mb2-dfont.bin", b, "MacBinary II", in_fork("MacBinary II > data fork > dfont", suit_faces, doff),
        [("MacBinary II > data fork > dfont", "suitcase3.ref", doff)])

    # AppleSingle: real name, dates, Finder info, then the forks, at odd offsets.
    ttf = read(OBLIQUE)
    name = b"DejaVu Sans Oblique"
    d_off = 26 + 12 * 5 + len(name) + 16 + 32 + 1
    r_off = d_off + len(ttf) + 1
    b = apple(False, [(3, 86, name), (8, 86 + len(name), b"\0" * 16), (9, 86 + len(name) + 16, FINDER_INFO),
                      (1, d_off, ttf), (2, r_off, fork)])
    put("single.as", b, "AppleSingle",
        [("AppleSingle > data fork > sfnt", OBLIQUE, "00010000", d_off)]
        + in_fork("AppleSingle > resource fork", fork_faces, r_off),
        [("AppleSingle > resource fork", "fork.ref", r_off)])

    # AppleDouble in the three layouts macOS writes.
    layouts = [("ad82._font", 82, FINDER_INFO),
               ("ad3810._font", 3810, FINDER_INFO + b"\0" * (3810 - 50 - 32)),
               ("ad209._font", 209, xattr_block([("com.apple.quarantine", QUARANTINE)], len(fork)))]
    for fname, at, info in layouts:
        assert 50 + len(info) == at, fname
        b = apple(True, [(9, 50, info), (2, at, fork)])
        put(fname, b, "AppleDouble", in_fork("AppleDouble > resource fork", fork_faces, at),
            [("AppleDouble > resource fork", "fork.ref", at)])

    # BinHex: offsets are in the decoded stream, the data fork first.
    b = binhex("DejaVu Sans", ttf, fork)
    put("font.hqx", b, "BinHex",
        [("BinHex > data fork > sfnt", OBLIQUE, "00010000", 0)]
        + in_fork("BinHex > resource fork", fork_faces, len(ttf)),
        [("BinHex > resource fork", "fork.ref", len(ttf))])

    # A collection by an independent writer; fontTools shares equal tables.
    ttc = TTCollection()
    ttc.fonts = [TTFont(REGULAR), TTFont(BOLD)]
    path = os.path.join(out, "two.ttc")
    ttc.save(path)
    data = read(path)
    offs = struct.unpack_from(">II", data, 12)
    manifest.append({"file": "two.ttc", "what": "TrueType collection",
                     "faces": [{"place": "TrueType collection > face %d" % i, "src": s,
                                "version": "00010000", "dir_off": offs[i], "base": 0}
                               for i, s in enumerate((REGULAR, BOLD))],
                     "forks": []})

    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)


if __name__ == "__main__":
    main()
