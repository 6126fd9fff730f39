#!/usr/bin/python3
"""Has FontForge write an installed bitmap font as a Macintosh font
(generate to .dfont, and to .ttf, which FontForge writes as a resource fork
too) with its strikes as bdat/bloc, and checks the converter's output:
plain and with -be, a bitmap-only TrueType file that fontTools reads
strictly and in which FreeType finds every strike of the input and renders
every glyph as decoded from the input; with -be, every glyph record of
every strike too.
With --no-hmetrics the face loses hhea and hmtx (a bare sfnt then), which
the converter makes from the largest strike.

Exit status 0 when every check holds, 1 on the first failure, 77 when the
font or a tool is not installed.
"""
import argparse
import io
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkmac  # noqa: E402
import strikes_ref  # noqa: E402
from check_ttf import SKIP, lacking, SUM_MAGIC, TTF_TYPE, Fail, check_type, expect  # noqa: E402

# What a bitmap-only face becomes; the tables beside cmap and head keep
# their bytes (bdat/bloc under the standard tags).
BITMAP_ONLY = ["EBDT", "EBLC", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"]
SAME = {"EBDT": "bdat", "EBLC": "bloc", "OS/2": "OS/2", "hhea": "hhea", "hmtx": "hmtx",
        "name": "name", "post": "post"}


def convert(bin_, inp, base, be):
    r = subprocess.run([bin_] + (["-be"] if be else []) + [inp, base],
                       capture_output=True, text=True, timeout=120)
    lines = r.stdout.splitlines()
    expect(r.returncode == 0 and lines[-1:] == ["complete"],
           "exit %d, last lines %s, stderr %r" % (r.returncode, lines[-3:], r.stderr[-300:]))
    return lines


def the_sfnt(path):
    """The one sfnt resource of a resource fork, read by fontTools, or the
    file itself when it is a bare sfnt."""
    with open(path, "rb") as f:
        head = f.read()
    if head[:4] in (mkmac.MAC_VERSION, b"\0\1\0\0"):
        return head
    from fontTools.misc.macRes import ResourceReader
    r = ResourceReader(path)
    res = r.get("sfnt") or []
    expect(len(res) == 1, "%s holds %d sfnt resources" % (path, len(res)))
    return res[0].data


def sizes(path):
    import freetype
    f = freetype.Face(path)
    return [(s.height, s.size, s.x_ppem, s.y_ppem) for s in f.available_sizes]


def check_hmetrics(path, strikes):
    """hhea and hmtx made from the largest strike: its advances in font
    units, rounded; 0 for a glyph without image there; one metric a glyph."""
    from fontTools.ttLib import TTFont
    f = TTFont(path)
    upem, ng = f["head"].unitsPerEm, f["maxp"].numGlyphs
    big = max(strikes, key=lambda s: s.ppem_y)

    def units(v):
        return (abs(v) * upem + big.ppem_y // 2) // big.ppem_y * (1 if v >= 0 else -1)

    adv = [units(big.imgs[g][0].ha) if g in big.imgs else 0 for g in range(ng)]
    got = [f["hmtx"][f.getGlyphName(g)] for g in range(ng)]
    bad = [g for g in range(ng) if got[g] != (adv[g], 0)]
    expect(not bad, "hmtx of glyphs %s: %s, want %s" % (bad[:5], [got[g] for g in bad[:5]],
                                                       [adv[g] for g in bad[:5]]))
    h = f["hhea"]
    bst = f["EBLC"].strikes[strikes.index(big)].bitmapSizeTable.hori
    want = (units(bst.ascender), units(bst.descender), max(adv), ng)
    expect((h.ascent, h.descent, h.advanceWidthMax, h.numberOfHMetrics) == want,
           "hhea ascent/descent/advanceWidthMax/numberOfHMetrics %s, want %s" %
           ((h.ascent, h.descent, h.advanceWidthMax, h.numberOfHMetrics), want))
    print("hhea and hmtx made from the %d ppem strike" % big.ppem_y)


def check_plain(path, sfnt, strikes, in_path):
    with open(path, "rb") as f:
        out = f.read()
    _, ot = mkmac.read_sfnt(out)
    _, it = mkmac.read_sfnt(sfnt)
    o, i = dict(ot), dict(it)
    expect([t for t, _ in ot] == BITMAP_ONLY, "tables %s" % [t for t, _ in ot])
    expect("bhed" in i and "head" not in i and "glyf" not in i, "the input is not bitmap-only")
    for t, s in SAME.items():
        if s in i:
            expect(o[t] == i[s], "%s differs from the input's %s" % (t, s))
    if "hmtx" not in i:
        check_hmetrics(path, strikes)
    expect(o["head"][:8] + o["head"][12:] == i["bhed"][:8] + i["bhed"][12:],
           "head is not the input's bhed")
    expect(mkmac.word_sum(out) == SUM_MAGIC, "file sum %08x" % mkmac.word_sum(out))
    ver = struct.unpack_from(">I", i["maxp"])[0]
    expect(o["maxp"] == (i["maxp"][:6] if ver == 0x5000 else i["maxp"]), "maxp")
    # fontTools reads every table, checksums included.
    from fontTools.ttLib import TTFont
    f = TTFont(path, checkChecksums=2)
    for t in f.keys():
        f[t]
    expect(f.getBestCmap(), "fontTools finds no Unicode cmap")
    # FreeType: the strikes of the input (the width of a size comes from
    # OS/2, which FreeType reads only in the output), every glyph drawn.
    want, got = sizes(in_path), sizes(path)
    expect(got == want, "FreeType sizes %s, input %s" % (got, want))
    n, boxed = strikes_ref.freetype_agrees(path, strikes)
    expect(not boxed, "%d images FreeType cannot be trusted with" % boxed)
    print("plain: %d strikes, FreeType draws %d glyph images as decoded" % (len(got), n))
    check_type(path, TTF_TYPE)


def check_one(a, work, inp):
    sfnt = the_sfnt(inp)
    from fontTools.ttLib import TTFont
    font = TTFont(io.BytesIO(mkmac.unmac(sfnt, 0)))
    strikes = strikes_ref.decode(font)
    for s in strikes:
        print("strike %d: bitDepth %d, FontForge's index/image formats %s" % (
            s.ppem_y, s.depth, " ".join(sorted({"%d/%d" % p[:2] for p in s.pairs}))))
    for be in (False, True):
        d = os.path.join(work, "be" if be else "plain")
        os.mkdir(d)
        base = os.path.join(d, "out")
        lines = convert(a.bin, inp, base, be)
        # The bitmaps are all the face has: the .ttf keeps them with -be too.
        check_plain(base + ".ttf", sfnt, strikes, inp)
        if be:
            n = strikes_ref.check_files(font, strikes, base, lines)
            print("-be: %d glyph records checked" % n)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("font")
    ap.add_argument("--no-hmetrics", action="store_true",
                    help="convert the face without its hhea and hmtx")
    a = ap.parse_args()
    why = lacking(a.font, "fontforge", "freetype", "fontTools")
    if why:
        print("SKIP: " + why)
        return SKIP
    import fontforge
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        outs = []
        f = fontforge.open(a.font)
        for ext in ("dfont", "ttf"):
            p = os.path.join(work, "ff." + ext)
            f.generate(p, bitmap_type="sbit")
            outs.append(p)
        f.close()
        try:
            with open(outs[0], "rb") as x, open(outs[1], "rb") as y:
                if x.read() == y.read():
                    print("ff.ttf: the same bytes as ff.dfont (FontForge writes the "
                          "resource fork into the data fork here), checked once")
                    outs = outs[:1]
            if a.no_hmetrics:
                _, tables = mkmac.read_sfnt(the_sfnt(outs[0]))
                tables = [(t, b) for t, b in tables if t not in ("hhea", "hmtx")]
                outs = [os.path.join(work, "ff.sfnt")]
                with open(outs[0], "wb") as x:
                    x.write(mkmac.write_sfnt(mkmac.MAC_VERSION, tables))
            for p in outs:
                print("%s:" % os.path.basename(p))
                d = os.path.join(work, os.path.basename(p) + ".d")
                os.mkdir(d)
                check_one(a, d, p)
        except Fail as e:
            print("FAIL: %s" % e)
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
