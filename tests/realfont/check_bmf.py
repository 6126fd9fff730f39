#!/usr/bin/python3
"""Converts a Macintosh-style copy of an installed font with -be and checks
every bitmap-font file against the font's strikes as fontTools decodes
them, plus the TrueType file as check_ttf.py does.

Exit status 0 when every check holds, 1 on the first failure, 77 when the
font is not installed.
"""
import argparse
import io
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_ttf  # noqa: E402
import mkmac  # noqa: E402
from check_ttf import Fail, expect  # noqa: E402

BMF_TYPE = b"application/x-vnd.Be-bitmap-font"
MAGIC = 0x7C42653B
FREE = 0xFFFFFFFF
# The pairs checked here; composites (8, 9) are checked on fixtures of their own.
SUPPORTED = {(i, f) for i in (1, 3, 4) for f in (1, 2, 6, 7)} | {(2, 5), (5, 5)}
REC_CONSTS = (1234567.0, 1234568.0)
# One byte of 1-bit pixels to four bytes of 4-bit pixels, ink 7.
NIBBLES = [bytes(((b >> s & 2) * 0x38 | (b >> s & 1) * 7) for s in (6, 4, 2, 0))
           for b in range(256)]


def bmf_hash(c, mask):
    return ((c * 8) ^ (c >> 2)) & mask


def names(font):
    """copyright, family, style from the Macintosh name records, later
    records replacing earlier ones, Roman and Japanese ones turned to UTF-8
    and cut to 255 bytes between characters; a name without any takes the
    first Windows English one."""
    out = [b"", b"", b""]
    mac, win = [False] * 3, [None] * 3
    for r in font["name"].names:
        s = r.string if isinstance(r.string, bytes) else r.string.encode("latin-1")
        key = (r.platformID, r.platEncID, r.langID)
        if key == (3, 1, 0x409) and r.nameID <= 2 and win[r.nameID] is None:
            u = s.decode("utf-16-be").split("\0")[0].encode("utf-8")
            while len(u) > 255:
                u = u.decode("utf-8")[:-1].encode("utf-8")
            win[r.nameID] = u
        s = s.split(b"\0")[0][:255]
        if key == (1, 0, 0) and r.nameID <= 2:
            u = s.decode("mac_roman")
            while len(u.encode("utf-8")) > 255:
                u = u[:-1]
            out[r.nameID] = u.encode("utf-8")
            mac[r.nameID] = True
        elif key == (1, 1, 11) and r.nameID in (1, 2):
            out[r.nameID] = s.decode("shift_jis").encode("utf-8")[:255]
            mac[r.nameID] = True
    return [o if m or w is None else w for o, m, w in zip(out, mac, win)]


def map_count(cmap03):
    """Codes visited by the format-4 segment walk, glyph 0 included."""
    seg2 = struct.unpack_from(">H", cmap03, 6)[0]
    n = 0
    for i in range(seg2 // 2):
        end, = struct.unpack_from(">H", cmap03, 14 + 2 * i)
        start, = struct.unpack_from(">H", cmap03, 16 + seg2 + 2 * i)
        if start == 0xFFFF:
            break
        n += max(0, end - start + 1)
    return n


def expected_record(img, m):
    """The glyph record for a bit-aligned image with bigGlyphMetrics m."""
    w, h = m.width, m.height
    if len(img) * 8 < w * h:
        raise Fail("image shorter than %dx%d" % (w, h))
    bits = int.from_bytes(img, "big") >> (len(img) * 8 - w * h) if w * h else 0
    full = (1 << w) - 1
    rows = [(bits >> ((h - 1 - y) * w)) & full for y in range(h)]
    inked = [y for y in range(h) if rows[y]]
    head = struct.pack(">ff", *REC_CONSTS)
    adv = struct.pack(">ff", m.horiAdvance, m.vertAdvance)
    if not inked:
        return head + struct.pack(">hhhh", 0, 0, -1, -1) + adv
    min_y, max_y = inked[0], inked[-1]
    min_x = min(w - r.bit_length() for r in rows if r)
    max_x = max(w - (r & -r).bit_length() for r in rows if r)
    box = struct.pack(">hhhh", min_x + m.horiBearingX, min_y - m.horiBearingY,
                      max_x + m.horiBearingX, max_y - m.horiBearingY)
    bw = max_x - min_x + 1
    nb = (bw + 7) // 8
    out = [head, box, adv]
    for y in range(min_y, max_y + 1):
        seg = ((rows[y] >> (w - 1 - max_x)) & ((1 << bw) - 1)) << (8 * nb - bw)
        out.append(b"".join(NIBBLES[b] for b in seg.to_bytes(nb, "big"))[:(bw + 1) // 2])
    return b"".join(out)


def rec_len(d, off):
    left, top, right, bottom = struct.unpack_from(">hhhh", d, off + 8)
    if right < left:
        return 24
    return 24 + (bottom - top + 1) * ((right - left + 2) // 2)


class Big:
    """bigGlyphMetrics made from smallGlyphMetrics of a horizontal strike:
    the vertical advance is the strike's ppemY."""
    def __init__(self, sm, ppem):
        self.width, self.height = sm.width, sm.height
        self.horiBearingX, self.horiBearingY = sm.BearingX, sm.BearingY
        self.horiAdvance, self.vertAdvance = sm.Advance, ppem


def bit_aligned(img, m, byte_rows):
    """The image's rows packed one bit a pixel without row padding."""
    if not byte_rows:
        return img
    w, h, rb = m.width, m.height, (m.width + 7) // 8
    bits = "".join(format(int.from_bytes(img[y * rb:(y + 1) * rb], "big"), "0%db" % (8 * rb))[:w]
                   for y in range(h))
    bits += "0" * (-len(bits) % 8)
    return int(bits, 2).to_bytes(len(bits) // 8, "big") if bits else b""


def strike_images(font, strike, data):
    """glyph -> (record, ...) for the images of one strike, and the glyph
    ranges of the index subtables whose formats are not read."""
    recs, other = {}, []
    ppem = strike.bitmapSizeTable.ppemY
    for ist in strike.indexSubTables:
        pair = (ist.indexFormat, ist.imageFormat)
        if pair not in SUPPORTED:
            other.append((ist.firstGlyphIndex, ist.lastGlyphIndex))
            continue
        for name in ist.names:
            g = font.getGlyphID(name)
            bm = data[name]
            if ist.imageFormat == 5:
                m = ist.metrics
            elif ist.imageFormat in (1, 2):
                m = Big(bm.metrics, ppem)
            else:
                m = bm.metrics
            img = bit_aligned(bm.imageData, m, ist.imageFormat in (1, 6))
            recs.setdefault(g, []).append(expected_record(img, m))
    return recs, other


def check_bmf(path, ppem, texts, mask, gmap, recs):
    with open(path, "rb") as f:
        d = f.read()
    copyright, family, style = texts
    magic, H, lf, ls = struct.unpack_from(">IIHH", d, 0)
    expect(magic == MAGIC, "magic %08x" % magic)
    expect((lf, ls, H) == (len(family), len(style), 38 + len(family) + len(style)),
           "header lengths %d/%d/%d" % (H, lf, ls))
    expect(d[36:H] == family + b"\0" + style + b"\0",
           "names %r, want %r / %r" % (d[36:H], family, style))
    hm, size, const = struct.unpack_from(">HHH", d, 22)
    expect((hm, size, const) == (mask, ppem, 0x0300),
           "mask/size/constant %04x/%d/%04x, want %04x/%d/0300" % (hm, size, const, mask, ppem))
    expect(d[12:22] == bytes(10) and d[28:36] == bytes(8), "reserved header bytes not zero")

    nslots = mask + 1
    slots = [struct.unpack_from(">IHH", d, H + 8 * s) for s in range(nslots)]
    area = H + 8 * nslots

    def lookup(c):
        s = bmf_hash(c, mask)
        for _ in range(nslots):
            off, code, _ = slots[s]
            if off == FREE:
                return None
            if code == c:
                return off
            s = (s + 1) & mask
        return None

    want = {c: recs[g] for c, g in gmap.items() if g in recs}
    taken = sorted((code, off) for off, code, res in slots if off != FREE)
    for off, code, res in slots:
        expect(off != FREE or (code, res) == (0, 0), "free slot not zeroed")
        expect(res == 0, "slot reserved bytes not zero (code %04x)" % code)
    # Each code once, and per code one record per image of its glyph.
    got_codes = [c for c, _ in taken]
    want_codes = sorted(c for c, r in want.items() for _ in r)
    if got_codes != want_codes:
        extra = sorted(set(got_codes) - set(want_codes))[:5]
        miss = sorted(set(want_codes) - set(got_codes))[:5]
        raise Fail("%s: codes in hash differ: extra %s, missing %s" %
                   (os.path.basename(path), [hex(c) for c in extra], [hex(c) for c in miss]))

    # Records back to back in code order from the area's start, the
    # copyright text behind the last.
    pos = area
    for c, off in taken:
        expect(off == pos, "code %04x: record at %d, want %d" % (c, off, pos))
        pos += rec_len(d, off)
    expect(d[pos:] == copyright, "tail %r, want copyright %r" % (d[pos:pos + 40], copyright))
    for c, rs in want.items():
        off = lookup(c)
        expect(off is not None, "code %04x not found through the hash" % c)
        got = d[off:off + rec_len(d, off)]
        expect(got == rs[0], "%s: code %04x glyph %d: record %s, want %s" %
               (os.path.basename(path), c, gmap[c], got.hex(), rs[0].hex()))
    check_ttf.check_type(path, BMF_TYPE)
    return len(want)


def check_strikes(a, mac, base, lines):
    from fontTools.ttLib import TTFont
    font = TTFont(io.BytesIO(mkmac.unmac(mac, a.junk)))
    sub03 = check_ttf.first_03(font.reader["cmap"])
    cnt = map_count(sub03)
    hashsize = 1
    while hashsize < cnt:
        hashsize *= 2
    cm = font["cmap"].getcmap(0, 3).cmap
    gmap = {c: font.getGlyphID(n) for c, n in cm.items() if c <= 0xFFFE}
    gmap = {c: g for c, g in gmap.items() if g}
    texts = names(font)

    strikes, data = font["EBLC"].strikes, font["EBDT"].strikeData
    files = sorted(os.path.basename(p) for p in os.listdir(os.path.dirname(base))
                   if p.startswith("out_"))
    want_files = sorted({"out_%d" % s.bitmapSizeTable.ppemY for s in strikes})
    expect(files == want_files, "bmf files %s, want %s" % (files, want_files))
    warned = 0
    for i, strike in enumerate(strikes):
        ppem = strike.bitmapSizeTable.ppemY
        recs, other = strike_images(font, strike, data[i])
        n = check_bmf("%s_%d" % (base, ppem), ppem, texts, hashsize - 1, gmap, recs)
        warned += sum(1 for g in gmap.values() for lo, hi in other if lo <= g <= hi)
        print("strike %d: %d records" % (ppem, n))
    got = sum(1 for x in lines if x.startswith("not supported bitmap format"))
    expect(got == warned, "%d unsupported-format lines, want %d" % (got, warned))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    check_ttf.add_args(ap)
    a = ap.parse_args()
    return check_ttf.run(a, True, check_strikes)


if __name__ == "__main__":
    sys.exit(main())
