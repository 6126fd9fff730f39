#!/usr/bin/python3
"""Converts a Macintosh-style copy of an installed font with --all-tables and
checks that the output keeps every input table byte for byte but those the
converter makes (cmap rewrapped, head with its checksum adjustment, a
default OS/2 when there is none, bdat/bloc under the standard tags) and
those it leaves out with a line (DSIG, EBDT/EBLC beside bdat/bloc); that
fontTools reads it strictly; and that FreeType's pedantic hinting loads
every glyph it loads from the input, to the same outline.

Options make the input odder than the installed font: a DSIG table, strikes
under both bdat/bloc and EBDT/EBLC (bdat/bloc re-encoded by mkstrikes.py),
no OS/2.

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
import check_ttf  # noqa: E402
import mkmac  # noqa: E402
import mkstrikes  # noqa: E402
import strikes_ref  # noqa: E402
from check_ttf import SKIP, lacking, SUM_MAGIC, Fail, expect  # noqa: E402

# Version 1, no signatures, flags 1: what a font signed and then stripped
# of its signatures still carries.
DSIG = struct.pack(">IHH", 1, 0, 1)
SIZES = (9, 13, 20)   # ppem of the pedantic loads
RENAMED = {"bdat": "EBDT", "bloc": "EBLC"}


def first_12(cmap):
    """Bytes of the first (0,4), (0,6) or (3,10) subtable in format 12, or none."""
    for p, e, o in mkmac.cmap_records(cmap):
        if (p, e) in ((0, 4), (0, 6), (3, 10)) and struct.unpack_from(">H", cmap, o)[0] == 12:
            (ln,) = struct.unpack_from(">I", cmap, o + 4)
            return cmap[o:o + ln]
    return b""


def every_char(mac, path):
    """FreeType finds every character of the input's Unicode subtables in the
    output, at the input's glyph."""
    import freetype
    from fontTools.ttLib import TTFont
    src = TTFont(io.BytesIO(mkmac.unmac(mac, 0)))
    want = {}
    for t in src["cmap"].tables:
        if t.isUnicode():
            for c, g in t.cmap.items():
                want.setdefault(c, src.getGlyphID(g))
    face = freetype.Face(path)
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    lost = [c for c, g in sorted(want.items()) if face.get_char_index(c) != g]
    expect(not lost, "FreeType misses %d of %d input characters, first U+%04X"
           % (len(lost), len(want), lost[0] if lost else 0))
    print("%s: FreeType finds all %d input characters" % (os.path.basename(path), len(want)))

def make_input(a):
    mac = mkmac.make_mac(a.font)
    _, tables = mkmac.read_sfnt(mac)
    if a.both_bitmaps:
        # The font's own strikes stay as EBDT/EBLC, bdat/bloc get others.
        _, std = mkmac.read_font(a.font)
        std = dict(std)
        tables = [(t, b) for t, b in tables if t not in ("bdat", "bloc")]
        tables += [("EBDT", std["EBDT"]), ("EBLC", std["EBLC"])]
        made = dict(mkmac.read_sfnt(mkstrikes.make(a.font, a.ppem, 64)[0])[1])
        tables += [("bdat", made["bdat"]), ("bloc", made["bloc"])]
    if a.dsig:
        tables.append(("DSIG", DSIG))
    if a.no_os2:
        tables = [(t, b) for t, b in tables if t != "OS/2"]
    return mkmac.write_sfnt(mkmac.MAC_VERSION, tables)


def expected(inp, be):
    """{output tag: input tag or None (made)}, and the tags left out with a line."""
    tags = [t for t, _ in inp]
    has_bdat = "bdat" in tags
    out, left = {"cmap": "cmap", "head": "head", "OS/2": "OS/2" if "OS/2" in tags else None}, set()
    for t in tags:
        if t in out.values() or t in out:
            continue
        bitmap = t in ("bdat", "bloc", "EBDT", "EBLC")
        if bitmap and be:
            continue   # the strikes go to the bitmap-font files
        if t == "DSIG" or (t in ("EBDT", "EBLC") and has_bdat):
            left.add(t)
        else:
            out[RENAMED.get(t, t)] = t
    return out, left


def convert(bin_, inp, base, be):
    cmd = [bin_, "--all-tables"] + (["-be"] if be else []) + [inp, base]
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    lines = r.stdout.splitlines()
    expect(r.returncode == 0 and lines[-1:] == ["complete"],
           "exit %d, last lines %s, stderr %r" % (r.returncode, lines[-3:], r.stderr[-300:]))
    return lines


def check_tables(mac, path, lines, be):
    with open(path, "rb") as f:
        out = f.read()
    _, inp = mkmac.read_sfnt(mac)
    src = dict(inp)
    want, left = expected(inp, be)
    n = struct.unpack_from(">H", out, 4)[0]
    ents = [struct.unpack_from(">4sIII", out, 12 + 16 * i) for i in range(n)]
    tags = [e[0].decode("latin-1") for e in ents]
    expect(tags == sorted(want, key=str.encode), "directory %s, want %s" %
           (tags, sorted(want, key=str.encode)))
    pos = 12 + 16 * n
    got = {}
    for tag, csum, off, ln in ents:
        tag = tag.decode("latin-1")
        expect(off == pos, "%s at %d, want %d" % (tag, off, pos))
        got[tag] = out[off:off + ln]
        expect(out[off + ln:off + mkmac.pad4(ln)] == bytes(mkmac.pad4(ln) - ln),
               "%s: padding not zero" % tag)
        body = got[tag] if tag != "head" else got[tag][:8] + bytes(4) + got[tag][12:]
        expect(csum == mkmac.word_sum(body), "%s: directory checksum" % tag)
        pos += mkmac.pad4(ln)
    expect(len(out) == pos, "file is %d bytes, tables end at %d" % (len(out), pos))
    expect(mkmac.word_sum(out) == SUM_MAGIC, "file sum %08x" % mkmac.word_sum(out))
    for o, i in want.items():
        if o == "cmap":
            sub, wide = check_ttf.first_03(src["cmap"]), first_12(src["cmap"])
            if wide:
                head = struct.pack(">HHHHIHHI", 0, 2, 3, 1, 20, 3, 10, 20 + len(sub))
            else:
                head = struct.pack(">HHHHI", 0, 1, 3, 1, 12)
            expect(got[o] == head + sub + wide,
                   "cmap is not the input's (0,3) subtable under (3,1) and its format 12"
                   " one, if any, under (3,10)")
        elif o == "head":
            expect(got[o][:8] + got[o][12:] == src[i][:8] + src[i][12:],
                   "head differs beyond checkSumAdjustment")
        elif i is None:
            check_ttf.check_made_os2(got[o], src)
        else:
            expect(got[o] == src[i], "%s differs from the input's %s" % (o, i))
    said = {x[len("left out table["):].split("]")[0] for x in lines
            if x.startswith("left out table[")}
    expect(said == left, "left-out lines for %s, want %s" % (sorted(said), sorted(left)))
    from fontTools.ttLib import TTFont
    f = TTFont(path, checkChecksums=2)
    for t in f.keys():
        f[t]
    print("%s: %d tables, %d left out: %s" % (os.path.basename(path), n, len(left),
                                              " ".join(sorted(left)) or "-"))


def pedantic(path):
    """glyph, ppem -> outline points of FreeType's pedantic hinted load, or
    the error it gave."""
    import freetype
    face = freetype.Face(path)
    res = {}
    for ppem in SIZES:
        face.set_pixel_sizes(0, ppem)
        for g in range(face.num_glyphs):
            try:
                face.load_glyph(g, freetype.FT_LOAD_PEDANTIC | freetype.FT_LOAD_NO_BITMAP)
                o = face.glyph.outline
                res[g, ppem] = (tuple(o.points), tuple(o.tags), tuple(o.contours))
            except freetype.FT_Exception as e:
                res[g, ppem] = str(e)
    return res


def check_hinting(inp_path, out_path):
    a, b = pedantic(inp_path), pedantic(out_path)
    lost = [k for k, v in a.items() if not isinstance(v, str) and isinstance(b[k], str)]
    expect(not lost, "FreeType's pedantic load fails in the output only: glyph/ppem %s: %s"
           % (lost[:5], b[lost[0]] if lost else ""))
    moved = [k for k, v in a.items() if not isinstance(v, str) and b[k] != v]
    expect(not moved, "hinted outlines differ from the input's: glyph/ppem %s" % moved[:5])
    fails = sorted({k[0] for k, v in a.items() if isinstance(v, str)})
    print("pedantic hinting at %s ppem: %d glyph loads alike, glyphs failing in the input too: %s"
          % ("/".join(map(str, SIZES)), len(a), fails or "none"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("font")
    ap.add_argument("--dsig", action="store_true", help="add a DSIG table")
    ap.add_argument("--both-bitmaps", action="store_true",
                    help="strikes under bdat/bloc and others under EBDT/EBLC")
    ap.add_argument("--ppem", type=int, default=8, help="the strike bdat is made from")
    ap.add_argument("--no-os2", action="store_true", help="drop the OS/2 table")
    a = ap.parse_args()
    why = lacking(a.font, "freetype", "fontTools.ttLib")
    if why:
        print("SKIP: " + why)
        return SKIP
    from fontTools.ttLib import TTFont
    mac = make_input(a)
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        try:
            inp = os.path.join(work, "in.mac")
            with open(inp, "wb") as f:
                f.write(mac)
            _, tables = mkmac.read_sfnt(mac)
            strikes = any(t in ("bdat", "EBDT") for t, _ in tables)
            # -be on a font without strikes ends in an error after the TrueType file.
            for be in (False, True) if strikes else (False,):
                d = os.path.join(work, "be" if be else "plain")
                os.mkdir(d)
                base = os.path.join(d, "out")
                lines = convert(a.bin, inp, base, be)
                check_tables(mac, base + ".ttf", lines, be)
                if not be:
                    check_hinting(inp, base + ".ttf")
                    every_char(mac, base + ".ttf")
                    continue
                # The bitmap-font files come from bdat/bloc where both are there.
                if any(t == "bdat" for t, _ in tables):
                    tables = [(t, b) for t, b in tables if t not in ("EBDT", "EBLC")]
                std = mkmac.write_sfnt(b"\0\1\0\0", [(RENAMED.get(t, t), b) for t, b in tables])
                font = TTFont(io.BytesIO(std))
                n = strikes_ref.check_files(font, strikes_ref.decode(font), base, lines)
                print("-be: %d glyph records of the bdat strikes checked" % n)
        except Fail as e:
            print("FAIL: %s" % e)
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
