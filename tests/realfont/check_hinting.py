#!/usr/bin/python3
"""Converts a Macintosh-style copy of an installed hinted font and checks
that FreeType's bytecode interpreter renders every glyph a cmap subtable of
the input maps, at 9 to 20 px, mono and grey, from the .ttf exactly as from
the input: same bitmap bytes, width, rows, pitch, left, top and advance.

The output must also carry the input's hinting tables (cvt, fpgm, prep,
hdmx, LTSH, VDMX, those it has) byte for byte.  With --subset the input is a
fontTools subset of the font that keeps them; --device-tables adds hdmx,
LTSH and VDMX to it; --opt passes an option to the converter.

Exit status 0 when every render matches, 1 on a failure, 77 when the font
or a module is not installed.
"""
import argparse
import ctypes
import logging
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkmac  # noqa: E402
from check_ttf import SKIP, Fail, expect, lacking  # noqa: E402

SIZES = range(9, 21)
HINTING = ("cvt ", "fpgm", "prep", "hdmx", "LTSH", "VDMX")
SHOWN = 5   # differing renders named in the failure line


def make_subset(font, ranges, path):
    """Writes the subset of font holding the code ranges ("20-7E,A0-FF"),
    its glyph programs and hinting tables kept."""
    from fontTools import subset
    codes = []
    for r in ranges.split(","):
        lo, _, hi = r.partition("-")
        codes += range(int(lo, 16), int(hi or lo, 16) + 1)
    o = subset.Options()
    o.hinting = True
    # LTSH is dropped by default; the font keeps what it has.
    o.drop_tables = [t for t in o.drop_tables if t.ljust(4) not in HINTING]
    o.layout_features = ["*"]
    o.name_IDs = ["*"]
    o.name_languages = ["*"]
    o.name_legacy = True
    o.notdef_outline = True
    o.glyph_names = True
    o.recalc_timestamp = False
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    f = subset.load_font(font, o)
    s = subset.Subsetter(o)
    s.populate(unicodes=codes)
    s.subset(f)
    subset.save_font(f, path, o)


def add_device_tables(path):
    """Adds the device records a hinting tool leaves, for 9 to 20 px: hdmx
    with each advance scaled and rounded (FreeType's mono load takes it over
    the hinted advance, so a lost hdmx shows in the renders), LTSH taking
    no glyph to scale linearly, VDMX with the scaled font box."""
    from fontTools.ttLib import TTFont, newTable
    f = TTFont(path)
    head, hmtx = f["head"], f["hmtx"]
    upem = head.unitsPerEm
    hdmx = newTable("hdmx")
    hdmx.hdmx = {p: {g: round(hmtx[g][0] * p / upem) for g in f.getGlyphOrder()}
                 for p in SIZES}
    ltsh = newTable("LTSH")
    ltsh.yPels = {g: 255 for g in f.getGlyphOrder()}
    vdmx = newTable("VDMX")
    vdmx.version, vdmx.numRecs, vdmx.numRatios = 1, 1, 1
    vdmx.ratRanges = [dict(bCharSet=1, xRatio=0, yStartRatio=0, yEndRatio=0, groupIndex=0)]
    vdmx.groups = [{p: (math.ceil(head.yMax * p / upem), math.floor(head.yMin * p / upem))
                    for p in SIZES}]
    for t in (hdmx, ltsh, vdmx):
        f[t.tableTag] = t
    f.save(path)


def convert(a, inp, base):
    r = subprocess.run([a.bin] + a.opt + [inp, base], capture_output=True,
                       text=True, timeout=300)
    lines = r.stdout.splitlines()
    expect(r.returncode == 0 and lines[-1:] == ["complete"],
           "exit %d, last lines %s, stderr %r" % (r.returncode, lines[-3:], r.stderr[-300:]))


def mapped(face):
    """Glyphs that some cmap subtable of face maps, but the missing glyph."""
    gids = set()
    for cm in face.charmaps:
        face.set_charmap(cm)
        gids.update(g for _, g in face.get_chars())
    return sorted(gids - {0})


def render(face, gid, flags):
    """What a load of gid shows: its error, or its bitmap and placement."""
    from freetype import raw
    err = raw.FT_Load_Glyph(face, gid, flags)
    if err:
        return ("error %d" % err,)
    s = face.contents.glyph.contents
    b = s.bitmap
    return (b.width, b.rows, b.pitch, s.bitmap_left, s.bitmap_top,
            s.advance.x, s.advance.y,
            ctypes.string_at(b.buffer, abs(b.pitch) * b.rows) if b.buffer else b"")


FIELDS = ("width", "rows", "pitch", "left", "top", "advance x", "advance y", "bitmap")


def compare(inp, out):
    """Renders both files glyph by glyph; returns the number of renders and
    of glyphs, and [(glyph, ppem, mode, fields that differ)]."""
    import freetype
    fa, fb = freetype.Face(inp), freetype.Face(out)
    expect(fa.num_glyphs == fb.num_glyphs,
           "%d glyphs, the input has %d" % (fb.num_glyphs, fa.num_glyphs))
    gids = mapped(fa)
    # No strike may stand in for the hinted outline; no autohinter either.
    base = freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_BITMAP | freetype.FT_LOAD_NO_AUTOHINT
    modes = (("mono", base | freetype.FT_LOAD_TARGET_MONO), ("grey", base))
    a, b = fa._FT_Face, fb._FT_Face
    n, bad = 0, []
    for mode, flags in modes:
        for ppem in SIZES:
            fa.set_pixel_sizes(0, ppem)
            fb.set_pixel_sizes(0, ppem)
            for g in gids:
                ra, rb = render(a, g, flags), render(b, g, flags)
                n += 1
                if ra != rb:
                    what = ["load"] if len(ra) != len(rb) else \
                        [f for f, x, y in zip(FIELDS, ra, rb) if x != y]
                    bad.append((g, ppem, mode, what))
    return n, len(gids), bad


def faults(path, lost, n, bad):
    """The failure line's text, or "" when nothing is wrong."""
    import freetype
    why = ["%s not carried byte for byte" % " ".join(lost)] if lost else []
    if bad:
        face = freetype.Face(path)
        first = ["glyph %d %s at %d px %s: %s" % (g, face.get_glyph_name(g).decode("latin-1"),
                                                 p, m, ", ".join(w))
                 for g, p, m, w in bad[:SHOWN]]
        why.append("%d of %d renders differ from the input's (mono %d, grey %d); first: %s"
                   % (len(bad), n, sum(m == "mono" for _, _, m, _ in bad),
                      sum(m == "grey" for _, _, m, _ in bad), "; ".join(first)))
    # Both in one line: the lost tables say why the renders differ.
    return "; ".join(why)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin", help="the converter")
    ap.add_argument("font")
    ap.add_argument("--face", type=int, default=0, help="face of a collection")
    ap.add_argument("--subset", metavar="RANGES",
                    help="convert a subset: hex code ranges such as 20-7E,A0-FF")
    ap.add_argument("--device-tables", action="store_true",
                    help="add hdmx, LTSH and VDMX to the subset")
    ap.add_argument("--opt", action="append", default=[],
                    help="a converter option, as --opt=--all-tables")
    a = ap.parse_args()
    why = lacking(a.font, "freetype", "fontTools.subset")
    if why:
        print("SKIP: " + why)
        return SKIP
    name = os.path.basename(a.font)
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        try:
            src, face = a.font, a.face
            if a.subset:
                src, face = os.path.join(work, "subset.ttf"), 0
                make_subset(a.font, a.subset, src)
                if a.device_tables:
                    add_device_tables(src)
                name += " " + a.subset
            mac = mkmac.make_mac(src, face)
            have = {t: b for t, b in mkmac.read_sfnt(mac)[1] if t in HINTING}
            expect("fpgm" in have or "prep" in have, "the input has no hinting programs")
            inp = os.path.join(work, "in.mac")
            with open(inp, "wb") as f:
                f.write(mac)
            base = os.path.join(work, "out")
            convert(a, inp, base)
            out = dict(mkmac.read_font(base + ".ttf")[1])
            lost = [t.strip() for t, b in have.items() if out.get(t) != b]
            n, ng, bad = compare(inp, base + ".ttf")
            why = faults(inp, lost, n, bad)
            expect(not why, why)
            print("%s: %d renders alike: %d glyphs at %d-%d px, mono and grey; %s carried"
                  % (name, n, ng, SIZES[0], SIZES[-1], " ".join(t.strip() for t in have)))
        except Fail as e:
            print("FAIL: %s: %s" % (name, e))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
