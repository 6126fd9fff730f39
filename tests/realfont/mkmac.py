#!/usr/bin/python3
"""Makes a Macintosh-style TrueType input out of an installed font file.

The sfnt's version word becomes "true" and every table keeps its bytes,
except where an option asks for a change: EBDT/EBLC renamed to bdat/bloc,
a (0,3) cmap record added, Macintosh name records added, junk ahead of the
sfnt.  The module is also imported by the checks, which need the same
sfnt reading and writing.
"""
import argparse
import struct
import sys

MAC_VERSION = b"true"


def pad4(n):
    return (n + 3) & ~3


def word_sum(data):
    """Big-endian 32-bit word sum modulo 2^32; a short tail is zero-padded."""
    data = bytes(data) + b"\0" * (pad4(len(data)) - len(data))
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def read_sfnt(data, off=0, base=None):
    """Returns (version, [(tag, bytes)]) of the sfnt at off, in directory order.

    Table offsets count from base, which is off itself but for a collection,
    whose offsets count from the start of the file."""
    base = off if base is None else base
    version = data[off:off + 4]
    (n,) = struct.unpack_from(">H", data, off + 4)
    tables = []
    for i in range(n):
        tag, _, o, ln = struct.unpack_from(">4sIII", data, off + 12 + 16 * i)
        tables.append((tag.decode("latin-1"), bytes(data[base + o:base + o + ln])))
    return version, tables


def read_font(path, face=0):
    """Reads a plain font file, or face `face` of a collection."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"ttcf":
        return read_sfnt(data)
    (count,) = struct.unpack_from(">I", data, 8)
    if face >= count:
        raise SystemExit("%s has %d faces, no face %d" % (path, count, face))
    (off,) = struct.unpack_from(">I", data, 12 + 4 * face)
    return read_sfnt(data, off, 0)


def write_sfnt(version, tables, prefix=b""):
    """An sfnt with the tables sorted by tag, each 4-byte aligned, behind prefix."""
    tables = sorted(tables, key=lambda t: t[0].encode("latin-1"))
    n = len(tables)
    p = 1
    while 2 * p <= n:
        p *= 2
    sr, es = 16 * p, p.bit_length() - 1
    head = struct.pack(">4sHHHH", version, n, sr, es, 16 * n - sr)
    body = []
    pos = 12 + 16 * n
    for tag, b in tables:
        head += struct.pack(">4sIII", tag.encode("latin-1"), word_sum(b), pos, len(b))
        body += [b, b"\0" * (pad4(len(b)) - len(b))]
        pos += pad4(len(b))
    return b"".join([prefix, head] + body)


def cmap_records(cmap):
    (n,) = struct.unpack_from(">H", cmap, 2)
    return [struct.unpack_from(">HHI", cmap, 4 + 8 * i) for i in range(n)]


def set_cmap03(cmap, force):
    """Points a (0,3) record at the (3,1) format-4 subtable.

    Without force only a cmap lacking (0,3) is changed; with force the
    existing (0,3) records are dropped first, so the new record shares the
    (3,1) subtable.
    """
    recs = cmap_records(cmap)
    if not force and any((p, e) == (0, 3) for p, e, _ in recs):
        return cmap
    recs = [r for r in recs if (r[0], r[1]) != (0, 3)]
    win = [o for p, e, o in recs
           if (p, e) == (3, 1) and struct.unpack_from(">H", cmap, o)[0] == 4]
    if not win:
        raise SystemExit("no (3,1) format 4 subtable to point a (0,3) record at")
    old_n = len(cmap_records(cmap))
    recs.append((0, 3, win[0]))
    recs.sort(key=lambda r: (r[0], r[1]))
    shift = 8 * (len(recs) - old_n)   # the record list grows, the subtables move
    out = struct.pack(">HH", 0, len(recs))
    out += b"".join(struct.pack(">HHI", p, e, o + shift) for p, e, o in recs)
    return out + cmap[4 + 8 * old_n:]


def name_records(name):
    _, count, soff = struct.unpack_from(">HHH", name, 0)
    recs = []
    for i in range(count):
        pid, eid, lid, nid, ln, o = struct.unpack_from(">6H", name, 6 + 12 * i)
        recs.append(((pid, eid, lid, nid), name[soff + o:soff + o + ln]))
    return recs


def build_name(recs):
    recs = sorted(recs, key=lambda r: r[0])
    soff = 6 + 12 * len(recs)
    head = struct.pack(">HHH", 0, len(recs), soff)
    store = b""
    for key, s in recs:
        head += struct.pack(">6H", *key, len(s), len(store))
        store += s
    return head + store


def add_mac_names(name, ja_family=None, ja_style=None):
    """Adds Macintosh English (1,0,0) records for nameIDs 0-2 and Japanese
    (1,1,11) Shift-JIS records for nameIDs 1-2 where the font has none."""
    recs = name_records(name)
    have = {k for k, _ in recs}

    def win(lang, nid):
        for (p, e, l, n), s in recs:
            if (p, e, l, n) == (3, 1, lang, nid):
                return s.decode("utf-16-be")
        return None

    for nid in (0, 1, 2):
        text = win(0x409, nid)
        if (1, 0, 0, nid) not in have and text is not None:
            recs.append(((1, 0, 0, nid), text.encode("mac_roman", "replace")))
    for nid, given in ((1, ja_family), (2, ja_style)):
        text = given if given is not None else win(0x411, nid)
        if (1, 1, 11, nid) not in have and text is not None:
            recs.append(((1, 1, 11, nid), text.encode("shift_jis")))
    return build_name(recs)


def mac_only_names(name):
    """The Macintosh records alone, as fonts made for the Mac often have them."""
    return build_name([r for r in name_records(name) if r[0][0] == 1])


def make_mac(src, face=0, bitmap_tags=True, cmap03=None, mac_names=False,
             ja_family=None, ja_style=None, junk=0, mac_only=False):
    """Returns the bytes of a Macintosh-style input made from src."""
    if junk % 4:
        raise SystemExit("junk must be a multiple of 4")
    _, tables = read_font(src, face)
    out = []
    for tag, b in tables:
        if bitmap_tags and tag in ("EBDT", "EBLC"):
            tag = {"EBDT": "bdat", "EBLC": "bloc"}[tag]
        elif tag == "cmap" and cmap03:
            b = set_cmap03(b, cmap03 == "force")
        elif tag == "name" and (mac_names or mac_only):
            if mac_names:
                b = add_mac_names(b, ja_family, ja_style)
            if mac_only:
                b = mac_only_names(b)
        out.append((tag, b))
    # Filler that cannot hold the marker at a multiple of 4.
    return write_sfnt(MAC_VERSION, out, b"junk" * (junk // 4))


def unmac(data, top):
    """The sfnt at top, made readable by fontTools: version 0x00010000 and
    the bitmap tables under their standard tags."""
    _, tables = read_sfnt(data, top)
    ren = {"bdat": "EBDT", "bloc": "EBLC"}
    return write_sfnt(b"\0\1\0\0", [(ren.get(t, t), b) for t, b in tables])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("src")
    ap.add_argument("out")
    ap.add_argument("--face", type=int, default=0, help="face of a collection")
    ap.add_argument("--keep-bitmap-tags", action="store_true",
                    help="leave EBDT/EBLC under their own tags")
    ap.add_argument("--cmap03", choices=("add", "force"),
                    help="add a (0,3) record for the (3,1) subtable when missing, "
                         "or replace the existing ones by it")
    ap.add_argument("--mac-names", action="store_true",
                    help="add Macintosh English and Japanese name records")
    ap.add_argument("--ja-family")
    ap.add_argument("--ja-style")
    ap.add_argument("--junk", type=int, default=0, help="bytes ahead of the sfnt")
    a = ap.parse_args()
    data = make_mac(a.src, a.face, not a.keep_bitmap_tags, a.cmap03, a.mac_names,
                    a.ja_family, a.ja_style, a.junk)
    with open(a.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    sys.exit(main())
