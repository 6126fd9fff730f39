"""The bitmap-only TrueType files of a classic family, read back through
FreeType and through fontTools, and held against the glyphs each of their
strikes must hold (fondu's BDF of the same font).

A glyph is (advance in whole pixels, ink box or None, rows cut to the ink),
with y growing downward from the baseline as check_classic.read_bdf has it.
"""
import os
import subprocess

import check_classic

FT_LOAD_SBITS_ONLY = 1 << 14
STYLE_WORDS = ("Bold", "Italic", "Underline", "Outline", "Shadow", "Condensed", "Extended")


def style_text(style):
    return " ".join(w for b, w in enumerate(STYLE_WORDS) if style >> b & 1) or "Regular"


def ttf_name(base, style):
    """The file of a style: base.ttf, base_BoldItalic.ttf."""
    words = style_text(style & 0x7F).replace(" ", "") if style & 0x7F else ""
    return base + ("_" + words if words else "") + ".ttf"


def glyph(adv, left, top, rows):
    box, cut = check_classic.ink_box(rows, left, -top)
    return (adv, box, cut)


def freetype_strikes(path, symbol):
    """{ppem: {code: glyph}} through FreeType, each strike selected in turn
    (every code of the cmap: see check_file)."""
    import freetype
    face = freetype.Face(path)
    if symbol:
        face.select_charmap(freetype.FT_ENCODING_MS_SYMBOL)
    # get_chars ends with (0, 0), which is no character.
    chars = [(c, g) for c, g in face.get_chars() if g]
    out = {}
    for i, size in enumerate(face.available_sizes):
        face.select_size(i)
        got = {}
        for code, gid in chars:
            try:
                face.load_glyph(gid, freetype.FT_LOAD_DEFAULT | FT_LOAD_SBITS_ONLY)
            except freetype.FT_Exception:
                continue
            g = face.glyph
            b = g.bitmap
            rows = []
            for y in range(b.rows):
                line = b.buffer[y * b.pitch:(y + 1) * b.pitch]
                rows.append("".join("#" if line[x // 8] >> (7 - x % 8) & 1 else "."
                                    for x in range(b.width)))
            got[code] = glyph(g.advance.x // 64, g.bitmap_left, g.bitmap_top, rows)
            if g.advance.x % 64:
                got[code] = ("fractional advance %d/64" % g.advance.x,) + got[code][1:]
        out[size.y_ppem // 64] = got
    return out


def fonttools_strikes(path, symbol):
    """{ppem: {code: glyph}} through fontTools, every table read with its
    checksum checked; and the font."""
    from fontTools.ttLib import TTFont
    f = TTFont(path, checkChecksums=2)
    for tag in f.keys():
        f[tag]
    cmap = f["cmap"].getcmap(3, 0 if symbol else 1).cmap
    by_name = {}
    for code, name in cmap.items():
        by_name.setdefault(name, []).append(code)
    out = {}
    for strike, data in zip(f["EBLC"].strikes, f["EBDT"].strikeData):
        got = {}
        for name, g in data.items():
            m = g.metrics
            rb = (m.width + 7) // 8
            img = g.imageData
            rows = ["".join("#" if img[y * rb + x // 8] >> (7 - x % 8) & 1 else "."
                            for x in range(m.width)) for y in range(m.height)]
            for code in by_name.get(name, []):
                got[code] = glyph(m.Advance, m.BearingX, m.BearingY, rows)
        out[strike.bitmapSizeTable.ppemY] = got
    return out, f


def diff_strikes(got, want, label, fail):
    """got and want: {ppem: {code: glyph}}."""
    if sorted(got) != sorted(want):
        fail("%s: strikes %s, want %s" % (label, sorted(got), sorted(want)))
    for ppem in sorted(set(got) & set(want)):
        g, w = got[ppem], want[ppem]
        if set(g) != set(w):
            fail("%s %dpx: codes only in the file %s, only fondu's %s" % (
                label, ppem, ["%04X" % c for c in sorted(set(g) - set(w))][:8],
                ["%04X" % c for c in sorted(set(w) - set(g))][:8]))
        bad = [c for c in sorted(set(g) & set(w)) if g[c] != w[c]]
        for c in bad[:3]:
            fail("%s %dpx U+%04X: %s, fondu's %s" % (label, ppem, c, g[c], w[c]))
        if len(bad) > 3:
            fail("%s %dpx: %d glyphs differ" % (label, ppem, len(bad)))


def check_tables(f, family, style, label, fail):
    """The names, style bits and the fixed versions of the tables."""
    n = f["name"]
    words = style_text(style & 0x7F)
    full = family if not style & 0x7F else family + " " + words
    for pid, eid, lid in ((1, None, 0), (3, None, 0x409)):
        recs = {r.nameID: r for r in n.names if r.platformID == pid and r.langID == lid}
        got = {i: recs[i].toUnicode() if i in recs else None for i in (1, 2, 4, 5)}
        want = {1: family, 2: words, 4: full, 5: "Version 1.0"}
        if got != want:
            fail("%s: names of platform %d %s, want %s" % (label, pid, got, want))
        if 6 not in recs:
            fail("%s: no PostScript name on platform %d" % (label, pid))
    bold, italic = style & 1, style & 2
    os2 = f["OS/2"]
    want_sel = (1 if italic else 0) | (2 if style & 4 else 0) | (8 if style & 8 else 0) | \
        (32 if bold else 0) | (64 if not bold and not italic else 0)
    if (os2.usWeightClass, os2.fsSelection) != (700 if bold else 400, want_sel):
        fail("%s: OS/2 weight %d fsSelection %04x, want %d %04x" % (
            label, os2.usWeightClass, os2.fsSelection, 700 if bold else 400, want_sel))
    if f["head"].macStyle != style & 0x7F:
        fail("%s: macStyle %04x" % (label, f["head"].macStyle))
    if (f["maxp"].tableVersion, f["post"].formatType) != (0x5000, 3.0):
        fail("%s: maxp %#x post %s" % (label, f["maxp"].tableVersion, f["post"].formatType))
    if "glyf" in f or "CFF " in f:
        fail("%s: outlines in a bitmap-only file" % label)
    ng = f["maxp"].numGlyphs
    if len(f["hmtx"].metrics) != ng or f["hhea"].numberOfHMetrics != ng:
        fail("%s: hmtx of %d metrics for %d glyphs" % (label, len(f["hmtx"].metrics), ng))


def check_file(path, want, family, style, symbol, label, fail):
    """One file through both readers, against want {ppem: {code: glyph}}."""
    try:
        ft = freetype_strikes(path, symbol)
        tt, font = fonttools_strikes(path, symbol)
    except Exception as e:   # any reader's refusal is the finding
        fail("%s: unreadable: %r" % (label, e))
        return
    # FreeType gives a bitmap-only face's glyph that a strike lacks as an
    # empty one with the hmtx advance: such codes must be empty, and are
    # then left out.
    for ppem, got in ft.items():
        for code in [c for c in got if c not in want.get(ppem, {})]:
            if got[code][1] is not None:
                fail("%s (FreeType) %dpx U+%04X: an image where fondu has none" % (
                    label, ppem, code))
            del got[code]
    diff_strikes(ft, want, label + " (FreeType)", fail)
    diff_strikes(tt, want, label + " (fontTools)", fail)
    check_tables(font, family, style, label, fail)


def fontforge_opens(path, sizes, label, fail):
    """FontForge opens the file and finds its strikes."""
    import fontforge
    try:
        f = fontforge.open(path)
    except Exception as e:   # FontForge raises a bare error
        fail("%s: FontForge cannot open it: %r" % (label, e))
        return
    got = sorted(s & 0xFFFF for s in f.bitmapSizes)
    f.close()
    if got != sorted(sizes):
        fail("%s: FontForge finds strikes %s, want %s" % (label, got, sorted(sizes)))


def fc_scan(path, family, style, sizes, label, fail):
    """fc-scan's family, style and pixel sizes."""
    r = subprocess.run(["fc-scan", "--format", "%{family}|%{style}|%{pixelsize}\n", path],
                       capture_output=True, text=True)
    want = "%s|%s|%s" % (family, style_text(style & 0x7F), ",".join(str(s) for s in sorted(sizes)))
    if r.returncode != 0 or r.stdout.strip() != want:
        fail("%s: fc-scan says %r, want %r" % (label, r.stdout.strip() or r.stderr, want))


def styles_of(ents):
    """{file style: [sizes]} of a family's (size, style, ...) entries, the
    first of a size in each style."""
    out = {}
    for e in ents:
        sizes = out.setdefault(e[1] & 0x7F, [])
        if e[0] not in sizes:
            sizes.append(e[0])
    return out


def ttf_files(base, ents):
    return sorted(os.path.basename(ttf_name(base, st)) for st in styles_of(ents))
