#!/usr/bin/python3
"""--outline's files, one per size and style, through independent readers.

Every file must pass ots-sanitize and fontTools with checksums checked;
its glyf holds only corners (no point on a straight edge between its
neighbours) and no contour passes a point twice; FreeType renders each
glyph's outline (no bitmap, no hinting; mono, and grey thresholded at half)
at the size to exactly the pixels of the file's own strike at its offset,
at twice the size to each of them doubled, and its advance is the
strike's. For classic families the renders equal fondu's BDF glyphs too.

    check_outline.py MODE GLYPHWAIN
      classic    every suitcase of mkclassic.py, each family (Terminus
                 through ufond among them)
      terminus   Debian's Terminus OTB (glyf of length 0), normal and bold
      misaki     a bitmap-only dfont FontForge makes of misaki's 8-pixel strike
    exit 0 pass, 1 fail, 77 tools missing.
"""
import logging
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "classic"))
import check_e2e  # noqa: E402
import mkclassic  # noqa: E402
import ttf_read  # noqa: E402

TERMINUS = "/usr/share/fonts/opentype/terminus"
MISAKI = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"
TABLES = sorted(["EBDT", "EBLC", "OS/2", "cmap", "gasp", "glyf", "head", "hhea", "hmtx",
                 "loca", "maxp", "name", "post"])
fails = []


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


def expect(ok, msg):
    if not ok:
        fail(msg)
    return ok


def outline_renders(path, ppem, symbol):
    """{scale: {code: glyph}} of the outlines at ppem and twice it, mono and
    grey thresholded at half; a code whose two renders differ fails."""
    import freetype
    face = freetype.Face(path)
    if symbol:
        face.select_charmap(freetype.FT_ENCODING_MS_SYMBOL)
    chars = [(c, g) for c, g in face.get_chars() if g]
    flags = freetype.FT_LOAD_NO_BITMAP | freetype.FT_LOAD_NO_HINTING
    out = {}
    for k in (1, 2):
        face.set_pixel_sizes(0, k * ppem)
        got = {}
        for code, gid in chars:
            per_mode = []
            for mode, target in ((freetype.FT_RENDER_MODE_MONO, freetype.FT_LOAD_TARGET_MONO),
                                 (freetype.FT_RENDER_MODE_NORMAL, freetype.FT_LOAD_TARGET_NORMAL)):
                face.load_glyph(gid, flags | target)
                g = face.glyph
                g.render(mode)
                b = g.bitmap
                rows = []
                for y in range(b.rows):
                    line = b.buffer[y * b.pitch:(y + 1) * b.pitch]
                    if mode == freetype.FT_RENDER_MODE_MONO:
                        rows.append("".join("#" if line[x // 8] >> (7 - x % 8) & 1 else "."
                                            for x in range(b.width)))
                    else:
                        rows.append("".join("#" if line[x] >= 128 else "."
                                            for x in range(b.width)))
                adv = g.advance.x / 64
                per_mode.append(ttf_read.glyph(adv, g.bitmap_left, g.bitmap_top, rows))
            expect(per_mode[0] == per_mode[1],
                   "%s %dpx U+%04X: mono %s, grey %s" % (path, k * ppem, code, per_mode[0],
                                                        per_mode[1]))
            got[code] = per_mode[0]
        out[k] = got
    return out


def doubled(g):
    adv, box, rows = g
    if box is None:
        return (2 * adv, None, [])
    x0, y0, x1, y1 = box
    return (2 * adv, (2 * x0, 2 * y0, 2 * x1 + 1, 2 * y1 + 1),
            [r.replace("#", "##").replace(".", "..") for r in rows for _ in (0, 1)])


def check_glyf(f, label):
    """Points only at corners; no contour passes a point twice."""
    glyf = f["glyf"]
    for name in f.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours <= 0:
            continue
        coords, ends, _ = g.getCoordinates(glyf)
        start = 0
        for end in ends:
            c = [tuple(p) for p in coords[start:end + 1]]
            start = end + 1
            n = len(c)
            if not expect(len(set(c)) == n, "%s %s: a contour passes a point twice" % (label, name)):
                return
            for i in range(n):
                (ax, ay), (bx, by), (cx, cy) = c[i - 1], c[i], c[(i + 1) % n]
                if (bx - ax) * (cy - by) - (by - ay) * (cx - bx) == 0:
                    fail("%s %s: point %s lies on a straight edge" % (label, name, (bx, by)))
                    return


def check_file(path, ppem, family, label, symbol=False, want=None):
    """One --outline file of size ppem; want: fondu's glyphs by code."""
    from fontTools.ttLib import TTFont
    r = subprocess.run(["ots-sanitize", path, os.devnull], capture_output=True, text=True)
    expect(r.returncode == 0, "%s: ots-sanitize: %s" % (label, (r.stdout + r.stderr)[-300:]))
    f = TTFont(path, checkChecksums=2)
    for t in f.keys():
        f[t]
    expect(sorted(t for t in f.keys() if t != "GlyphOrder") == TABLES, "%s: tables %s" % (label, sorted(f.keys())))
    upem = f["head"].unitsPerEm
    expect(upem % ppem == 0 and upem >= 2048 - ppem + 1,
           "%s: unitsPerEm %d for %d px" % (label, upem, ppem))
    expect(f["maxp"].tableVersion == 0x00010000, "%s: maxp version %#x" % (label, f["maxp"].tableVersion))
    expect(f["gasp"].gaspRange.get(ppem) == 0, "%s: gasp %s" % (label, f["gasp"].gaspRange))
    expect(f["name"].getDebugName(1) == "%s %d" % (family, ppem),
           "%s: family %r" % (label, f["name"].getDebugName(1)))
    expect(not any(t in f for t in ("fpgm", "prep", "cvt ")), "%s: hinting tables" % label)
    check_glyf(f, label)
    strikes = ttf_read.freetype_strikes(path, symbol)
    expect(list(strikes) == [ppem], "%s: strikes %s" % (label, list(strikes)))
    bitmap = strikes.get(ppem, {})
    drawn = outline_renders(path, ppem, symbol)
    bad = [c for c in bitmap if drawn[1].get(c) != bitmap[c]]
    bad2 = [c for c in bitmap if drawn[2].get(c) != doubled(bitmap[c])]
    for what, b, ref in (("at the size", bad, bitmap), ("at twice the size", bad2, None)):
        if b:
            c = b[0]
            fail("%s: %d glyphs' outlines %s differ from the strike, U+%04X: %s, strike %s"
                 % (label, len(b), what, c, drawn[1 if ref else 2].get(c),
                    bitmap[c] if ref else doubled(bitmap[c])))
    if want is not None:
        theirs = {c: g for c, g in want.items() if c in drawn[1] or g[1] is not None}
        off = [c for c in theirs if drawn[1].get(c) != theirs[c]]
        expect(not off, "%s: %d outlines differ from fondu's BDF, first U+%04X: %s, fondu %s"
               % (label, len(off), off[0], drawn[1].get(off[0]), theirs[off[0]])
               if off else "")
    return len(bitmap)


def run(argv):
    r = subprocess.run(argv, capture_output=True, text=True, timeout=300)
    expect(r.returncode == 0 and r.stdout.splitlines()[-1:] == ["complete"],
           "%s: status %d, %s %s" % (" ".join(argv[1:]), r.returncode, r.stdout[-300:],
                                     r.stderr[-300:]))
    return r


def mode_classic(gw, work):
    suits = mkclassic.make_all(os.path.join(work, "suits"))
    expect(any("Terminus" in os.path.basename(p) for p in suits), "no Terminus suitcase")
    for path in suits:
        label = os.path.basename(path)
        suit = check_e2e.Suitcase(path, work)
        for i, fam in enumerate(suit.families):
            out = check_e2e.fresh_dir(os.path.join(work, "out"))
            run([gw, "--outline", "--face=%d" % (i + 1), path, os.path.join(out, "o")])
            seen, n = set(), 0
            want_files = []
            for size, style, rid, data in fam["ents"]:
                name = "o_%d%s.ttf" % (size, ("_" + ttf_read.style_text(style & 0x7F)
                                              .replace(" ", "")) if style & 0x7F else "")
                if name in seen:
                    continue
                seen.add(name)
                want_files.append(name)
                lab = "%s face %d %s" % (label, i + 1, name)
                want = check_e2e.want_glyphs(suit, fam, size, style, data, lab)
                if expect(os.path.exists(os.path.join(out, name)), "%s: not written" % lab):
                    n += check_file(os.path.join(out, name), size, fam["name"], lab, want=want)
            expect(sorted(os.listdir(out)) == sorted(want_files),
                   "%s face %d: wrote %s, want %s" % (label, i + 1, sorted(os.listdir(out)),
                                                      sorted(want_files)))
            print("ok %s face %d: %d files, %d glyphs" % (label, i + 1, len(want_files), n))


def check_sfnt(gw, inp, family, work, label):
    out = check_e2e.fresh_dir(os.path.join(work, "out"))
    r = run([gw, "--outline", inp, os.path.join(out, "o")])
    import freetype
    sizes = sorted({s.y_ppem // 64 for s in freetype.Face(inp).available_sizes})
    files = sorted(os.listdir(out))
    expect(files == sorted("o_%d.ttf" % s for s in sizes), "%s: wrote %s" % (label, files))
    n = 0
    for s in sizes:
        p = os.path.join(out, "o_%d.ttf" % s)
        if os.path.exists(p):
            n += check_file(p, s, family, "%s %d" % (label, s))
    print("ok %s: %d files, %d glyphs" % (label, len(files), n))
    return r


def mode_terminus(gw, work):
    for style in ("normal", "bold"):
        check_sfnt(gw, os.path.join(TERMINUS, "terminus-%s.otb" % style), "Terminus", work,
                   "terminus-" + style)


def mode_misaki(gw, work):
    import fontforge
    from fontTools.ttLib import TTFont
    f = fontforge.open(MISAKI)
    p = os.path.join(work, "misaki.dfont")
    f.generate(p, bitmap_type="sbit")
    f.close()
    check_sfnt(gw, p, TTFont(MISAKI)["name"].getDebugName(1), work, "misaki bitmap-only")


def main():
    # fontTools warns of head's dates, which are 0 so that a run's bytes repeat.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    mode, gw = sys.argv[1], sys.argv[2]
    try:
        import freetype  # noqa: F401
        import fontTools  # noqa: F401
        if mode == "misaki":
            import fontforge  # noqa: F401
    except ImportError as e:
        print("skip: %s" % e)
        return 77
    need = {"classic": ["fondu", "ufond", "ots-sanitize"], "terminus": ["ots-sanitize"],
            "misaki": ["ots-sanitize"]}[mode]
    font = {"classic": TERMINUS, "terminus": TERMINUS, "misaki": MISAKI}[mode]
    if any(not shutil.which(t) for t in need) or not os.path.exists(font):
        print("skip: %s or %s missing" % (need, font))
        return 77
    work = tempfile.mkdtemp(prefix="outline.", dir=os.environ.get("GW_TMP"))
    try:
        {"classic": mode_classic, "terminus": mode_terminus, "misaki": mode_misaki}[mode](gw, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
