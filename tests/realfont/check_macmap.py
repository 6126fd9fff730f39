#!/usr/bin/python3
"""Converts a copy of an installed font whose only cmap subtable is the one
mkmacmap.py writes, plain and with -be, and checks the TrueType file's one
(3,1) subtable and every bitmap-font file against the input's codes: a
Macintosh map through Mac Roman (fontTools' mac_roman) or Apple's Shift-JIS
(Python's shift_jis with Apple's single bytes), a Unicode format 6 one as
fontTools reads it.

usage: check_macmap.py GLYPHWAIN FONT KIND

Exit status 0 when every check holds, 1 on the first failure, 77 when the
font or a tool is not installed.
"""
import io
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_bmf  # noqa: E402
import mkmac  # noqa: E402
import mkmacmap  # noqa: E402
from check_ttf import SKIP, Fail, expect, lacking  # noqa: E402

# Apple's Shift-JIS where it is not Python's: the single bytes it adds, and
# 0x5C as the yen sign (the C library's reading, which Apple's agrees with).
APPLE_SJIS = {0x5C: 0xA5, 0x80: 0x5C, 0xA0: 0xA0, 0xFD: 0xA9, 0xFE: 0x2122, 0xFF: 0x2026}
SCRIPTS = {0: "Roman", 1: "Japanese"}


def to_unicode(kind, code):
    if kind.startswith("roman"):
        return ord(bytes([code]).decode("mac_roman"))
    if kind.startswith("ja"):
        if code in APPLE_SJIS:
            return APPLE_SJIS[code]
        return ord(code.to_bytes(1 if code < 0x100 else 2, "big").decode("shift_jis"))
    return code


def expected(font, kind, codes):
    """Unicode -> glyph id the output maps; each character from its lowest code."""
    out = {}
    for c in sorted(codes):
        g = font.getGlyphID(codes[c])
        if g:
            out.setdefault(to_unicode(kind, c), g)
    return out


def run(binary, inp, base, be):
    r = subprocess.run([binary] + (["-be"] if be else []) + [inp, base],
                       capture_output=True, text=True, timeout=300)
    lines = r.stdout.splitlines()
    expect(r.returncode == 0 and lines[-1:] == ["complete"],
           "exit %d, last lines %s, stderr %r" % (r.returncode, lines[-3:], r.stderr[-300:]))
    return lines


def check_ttf(path, kind, want, font):
    from fontTools.ttLib import TTFont
    out = TTFont(path)
    subs = out["cmap"].tables
    fmt = 6 if kind.startswith("uni") else 4
    expect([(s.platformID, s.platEncID, s.format) for s in subs] == [(3, 1, fmt)],
           "cmap subtables %s, want one (3,1) in format %d"
           % ([(s.platformID, s.platEncID, s.format) for s in subs], fmt))
    got = {u: out.getGlyphID(g) for u, g in subs[0].cmap.items() if out.getGlyphID(g)}
    if got != want:
        extra = sorted(set(got.items()) - set(want.items()))[:4]
        miss = sorted(set(want.items()) - set(got.items()))[:4]
        raise Fail("(3,1) maps %d characters, want %d; extra %s, missing %s"
                   % (len(got), len(want), extra, miss))


def check_files(mac, base, lines, want, count):
    from fontTools.ttLib import TTFont
    font = TTFont(io.BytesIO(mkmac.unmac(mac, 0)))
    hashsize = 1
    while hashsize < count:
        hashsize *= 2
    texts = check_bmf.names(font)
    strikes, data = font["EBLC"].strikes, font["EBDT"].strikeData
    total = 0
    for i, strike in enumerate(strikes):
        ppem = strike.bitmapSizeTable.ppemY
        recs, _ = check_bmf.strike_images(font, strike, data[i])
        total += check_bmf.check_bmf("%s_%d" % (base, ppem), ppem, texts, hashsize - 1,
                                     want, recs)
    return len(strikes), total, texts


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in mkmacmap.KINDS:
        raise SystemExit(__doc__)
    binary, src, kind = sys.argv[1:]
    why = lacking(src, "fontTools.ttLib")
    if why:
        print("SKIP: " + why)
        return SKIP
    from fontTools.ttLib import TTFont
    mac, codes = mkmacmap.make(src, kind)
    font = TTFont(src)
    want = expected(font, kind, codes)
    if kind.startswith("uni"):
        # Every code of the format 6 range is visited, glyph 0 included.
        count = max(codes) - min(codes) + 1
    else:
        count = len(want)
    try:
        with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
            inp = os.path.join(work, "in.mac")
            with open(inp, "wb") as f:
                f.write(mac)
            for be in (False, True):
                d = os.path.join(work, "be" if be else "plain")
                os.mkdir(d)
                base = os.path.join(d, "out")
                lines = run(binary, inp, base, be)
                check_ttf(base + ".ttf", kind, want, font)
                if not kind.startswith("uni"):
                    script = 0 if kind.startswith("roman") else 1
                    line = "cmap converted from Macintosh script %d (%s)" % (script,
                                                                             SCRIPTS[script])
                    expect(lines.count(line) == 1, "no single line %r in %s" % (line, lines))
                if be:
                    n, recs, texts = check_files(mac, base, lines, want, count)
                    texts[1].decode("utf-8")
                    if kind.startswith("roman"):
                        expect(texts[1] == mkmacmap.ROMAN_FAMILY.decode("mac_roman").encode(),
                               "family %r" % texts[1])
        print("%s %s: %d characters from %d codes; %d strikes, %d records"
              % (os.path.basename(src), kind, len(want), len(codes), n, recs))
    except Fail as e:
        print("FAIL: %s" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
