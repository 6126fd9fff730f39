#!/usr/bin/python3
"""Makes a Macintosh-style copy of an installed font whose cmap holds one
subtable only, written by fontTools from the font's own Unicode map:

  roman0/4/6   (1,0) in format 0, 4 or 6: every Mac Roman code whose
               character (fontTools' mac_roman) the font maps; format 0
               keeps the glyphs below 256
  ja2/4        (1,1) in format 2 or 4: every character the font maps that
               Python's shift_jis encodes, at that code
  uni01_6      (0,1) in format 6, and uni00_6 (0,0) in format 6: the
               font's characters from U+3000 (or U+0020 for a font without
               kana) over a run of 256 codes

The Roman kinds also get a Mac Roman family name with accents.

usage: mkmacmap.py FONT KIND OUT
"""
import struct
import sys
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkmac  # noqa: E402

KINDS = ("roman0", "roman4", "roman6", "ja2", "ja4", "uni01_6", "uni00_6")
# "Café Ünïcode" in Mac Roman.
ROMAN_FAMILY = "Caf\u00e9 \u00dcn\u00efcode".encode("mac_roman")


def mac_codes(best, kind):
    """code -> glyph name of the subtable a kind holds."""
    out = {}
    if kind.startswith("roman"):
        for c in range(256):
            u = ord(bytes([c]).decode("mac_roman"))
            if u in best:
                out[c] = best[u]
    elif kind.startswith("ja"):
        for u, g in sorted(best.items()):
            try:
                b = chr(u).encode("shift_jis")
            except UnicodeEncodeError:
                continue
            if len(b) in (1, 2):
                out.setdefault(int.from_bytes(b, "big"), g)
    else:
        first = 0x3000 if any(0x3040 <= u < 0x3100 for u in best) else 0x20
        out = {u: g for u, g in best.items() if first <= u < first + 256}
    return out


def subtable(font, kind):
    from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
    fmt = int(kind[-1])
    pid, eid = {"roman": (1, 0), "ja": (1, 1), "uni01": (0, 1), "uni00": (0, 0)}[
        kind.split("_")[0] if "_" in kind else kind[:-1]]
    codes = mac_codes(font.getBestCmap(), kind)
    if fmt == 0:
        codes = {c: g for c, g in codes.items() if font.getGlyphID(g) < 256}
    sub = CmapSubtable.newSubtable(fmt)
    sub.platformID, sub.platEncID, sub.language = pid, eid, 0
    sub.cmap = codes
    return sub


def make(src, kind):
    """(Macintosh-style input bytes, the code -> glyph name map of its one
    subtable)."""
    from fontTools.ttLib import TTFont, newTable
    font = TTFont(src)
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    sub = subtable(font, kind)
    cmap.tables = [sub]
    data = cmap.compile(font)
    # Format 6 pads its gaps with glyph 0: the map is what it holds.
    _, tables = mkmac.read_font(src)
    out = []
    for tag, b in tables:
        if tag in ("EBDT", "EBLC"):
            tag = {"EBDT": "bdat", "EBLC": "bloc"}[tag]
        elif tag == "cmap":
            b = data
        elif tag == "name" and kind.startswith("roman"):
            recs = [r for r in mkmac.name_records(b) if r[0] != (1, 0, 0, 1)]
            recs.append(((1, 0, 0, 1), ROMAN_FAMILY))
            b = mkmac.build_name(recs)
        out.append((tag, b))
    return mkmac.write_sfnt(mkmac.MAC_VERSION, out), dict(sub.cmap)


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in KINDS:
        raise SystemExit(__doc__)
    data, _ = make(sys.argv[1], sys.argv[2])
    with open(sys.argv[3], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
