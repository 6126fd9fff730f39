#!/usr/bin/python3
"""Compares the converter's reading of embedded bitmap strikes with two
independent readers, fontTools (metrics, image bytes, component lists) and
FreeType (the glyphs as it renders them, composites assembled).

FreeType 2.12 draws some composites wrong, as measured here: at bitDepth
1, a bit-aligned component (image formats 2, 5, 7) at an x that is not a
multiple of 8 loses pixels; at bitDepth 2 and more, it takes a component's
x for a count of bits, not of pixels, and ORs the raw values where
components overlap. Such composites are checked against fontTools'
component lists, assembled here, alone. It also reads too few rows of a
bit-aligned image with its own metrics (image formats 2, 7) in a range of
index format 2 or 5 whose imageSize is larger than the image; fontTools
alone checks those.

  xcheck_bits.py DUMP --write [--keep DIR]
      writes small fonts whose strikes hold every pair of index and image
      formats at bit depths 1, 2, 4 and 8, composites included, with the
      writer below, and checks every glyph;
  xcheck_bits.py DUMP --font PATH [--face N]
      checks every glyph of an installed font;
  xcheck_bits.py - --seeds DIR
      writes the bitmap tables of the --write fonts as seeds of the fuzz
      target gw_fuzz_bits (a 4-byte length, bloc, bdat).

DUMP is the gw_bits_dump test driver. Exit status 0 when all agree, 1 on a
difference, 77 when the font is not installed.
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

import freetype
from fontTools.ttLib import TTFont

SKIP = 77
INK = 7


class Fail(Exception):
    pass


# --- A writer of bitmap tables of our own. ---

class Pic:
    def __init__(self, w=0, h=0, bx=0, by=0, hadv=0, vbx=0, vby=0, vadv=0, px=None, comps=None):
        self.w, self.h, self.bx, self.by, self.hadv = w, h, bx, by, hadv
        self.vbx, self.vby, self.vadv = vbx, vby, vadv
        self.px = px or [0] * (w * h)      # raw values, row by row
        self.comps = comps or []           # (glyph, dx, dy)
        self.pad = 0                       # the bit that pads byte-aligned rows


def pack_px(p, depth, aligned):
    """Pixels at depth bits, most significant first; aligned rows start
    on a new byte."""
    bits = []
    for y in range(p.h):
        for x in range(p.w):
            v = p.px[y * p.w + x]
            bits += [(v >> (depth - 1 - i)) & 1 for i in range(depth)]
        if aligned:
            bits += [p.pad] * (-len(bits) % 8)
    bits += [0] * (-len(bits) % 8)
    return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def big_m(p):
    return struct.pack(">BBbbBbbB", p.h, p.w, p.bx, p.by, p.hadv, p.vbx, p.vby, p.vadv)


def small_m(p):
    return struct.pack(">BBbbB", p.h, p.w, p.bx, p.by, p.hadv)


def image(p, fmt, depth):
    if fmt in (1, 2):
        return small_m(p) + pack_px(p, depth, fmt == 1)
    if fmt == 5:
        return pack_px(p, depth, False)
    if fmt in (6, 7):
        return big_m(p) + pack_px(p, depth, fmt == 6)
    head = small_m(p) + b"\0" if fmt == 8 else big_m(p)
    return head + struct.pack(">H", len(p.comps)) + b"".join(
        struct.pack(">Hbb", g, dx, dy) for g, dx, dy in p.comps)


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def index_sub(ifmt, imgfmt, first, imgs, depth, ebdt):
    """The subtable of glyphs first.. (None: no image) and their images,
    appended to ebdt."""
    start = len(ebdt)
    ims = [None if p is None else image(p, imgfmt, depth) for p in imgs]
    head = struct.pack(">HHI", ifmt, imgfmt, start)
    if ifmt in (1, 3):
        offs, pos = [], 0
        for im in ims:
            offs.append(pos)
            if im:
                ebdt += im
                pos += len(im)
        offs.append(pos)
        body = struct.pack(">%d%s" % (len(offs), "I" if ifmt == 1 else "H"), *offs)
    elif ifmt == 4:
        pairs, pos = [], 0
        for i, im in enumerate(ims):
            if im is not None:
                pairs.append((first + i, pos))
                ebdt += im
                pos += len(im)
        body = struct.pack(">I", len(pairs)) + b"".join(
            struct.pack(">HH", g, o) for g, o in pairs + [(0, pos)])
    else:   # 2 and 5: one size and the metrics of the first glyph
        size = max(len(im) for im in ims if im is not None)
        m = big_m(next(p for p in imgs if p is not None))
        ids = []
        for i, im in enumerate(ims):
            if im is None:
                assert ifmt == 5
                continue
            ids.append(first + i)
            ebdt += im + b"\0" * (size - len(im))
        body = struct.pack(">I", size) + m
        if ifmt == 5:
            body += struct.pack(">I%dH" % len(ids), len(ids), *ids)
    return pad4(head + body)


def bitmap_tables(strikes):
    """EBLC and EBDT for strikes given as dicts: ppem, depth, subs of
    (ifmt, imgfmt, first, imgs)."""
    ebdt = bytearray(struct.pack(">I", 0x00020000))
    sizes, parts = b"", b""
    base = 8 + 48 * len(strikes)
    for s in strikes:
        arr, subs = b"", b""
        for ifmt, imgfmt, first, imgs in s["subs"]:
            arr += struct.pack(">HHI", first, first + len(imgs) - 1, 8 * len(s["subs"]) + len(subs))
            subs += index_sub(ifmt, imgfmt, first, imgs, s["depth"], ebdt)
        line = struct.pack(">bbBbbbbbbbbb", s["ppem"] - 2, -2, s["ppem"], 0, 0, 0, 0, 0, 0, 0, 0, 0)
        sizes += struct.pack(">IIII", base + len(parts), len(arr + subs), len(s["subs"]), 0)
        sizes += line + line
        sizes += struct.pack(">HHBBBB", s["subs"][0][2], s["subs"][-1][2] + len(s["subs"][-1][3]) - 1,
                             s["ppem"], s["ppem"], s["depth"], 1)
        parts += arr + subs
    eblc = struct.pack(">II", 0x00020000, len(strikes)) + sizes + parts
    return eblc, bytes(ebdt)


def sfnt(tables):
    tags = sorted(tables)
    n = len(tags)
    es = max(i for i in range(8) if (1 << i) <= n)
    out = struct.pack(">IHHHH", 0x00010000, n, 16 << es, es, 16 * n - (16 << es))
    pos = 12 + 16 * n
    body = b""
    for t in tags:
        d = tables[t]
        s = sum(struct.unpack(">%dI" % (len(pad4(d)) // 4), pad4(d))) & 0xFFFFFFFF
        out += struct.pack(">4sIII", t.encode(), s, pos + len(body), len(d))
        body += pad4(d)
    return out + body


def font(strikes, nglyphs):
    eblc, ebdt = bitmap_tables(strikes)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000,
                       0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhh4hhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 0, 1, 0, 0,
                       0, 0, 0, 0, 0, 1)
    maxp = struct.pack(">IH", 0x00005000, nglyphs)
    hmtx = struct.pack(">Hh", 1000, 0) + b"\0\0" * (nglyphs - 1)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + struct.pack(
        ">HHHHHHHHHHHH", 4, 24, 0, 2, 2, 0, 0, 0xFFFF, 0, 0xFFFF, 1, 0)
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, 0, 0, 0, 0, 0, 0, 0)
    name = struct.pack(">HHH", 0, 0, 6)
    return sfnt({"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "cmap": cmap,
                 "post": post, "name": name, "EBLC": eblc, "EBDT": ebdt})


PAIRS = [(i, f) for i in range(1, 6) for f in (1, 2, 5, 6, 7, 8, 9) if f != 5 or i in (2, 5)]


def rand_pic(rng, depth, w, h):
    p = Pic(w, h, rng.randint(-5, 5), rng.randint(-3, 12), rng.randint(0, 30),
            rng.randint(-8, 2), rng.randint(0, 4), rng.randint(0, 30),
            [rng.randrange(1 << depth) if rng.random() < 0.6 else 0 for _ in range(w * h)])
    p.pad = rng.randint(0, 1)
    return p


def test_strikes(seed):
    """Four strikes, depths 1, 2, 4, 8, each with a range of every pair.
    Glyphs 1..12 are simple, bit-aligned (1,7) and byte-aligned (1,6), for
    the composites to draw from."""
    rng = random.Random(seed)
    strikes = []
    for depth, ppem in ((1, 12), (2, 13), (4, 14), (8, 15)):
        subs = [(1, fmt, first, [rand_pic(rng, depth, rng.randint(1, 9), rng.randint(1, 9))
                                 for _ in range(6)]) for fmt, first in ((7, 1), (6, 7))]
        g = 20
        for ifmt, imgfmt in PAIRS:
            n = 7
            fw, fh = rng.randint(0, 20), rng.randint(0, 20)
            imgs = []
            for i in range(n):
                if imgfmt == 5:
                    p = rand_pic(rng, depth, fw, fh)
                    if imgs:
                        q = imgs[0]
                        p.bx, p.by, p.hadv, p.vbx, p.vby, p.vadv = q.bx, q.by, q.hadv, q.vbx, q.vby, q.vadv
                else:
                    p = rand_pic(rng, depth, rng.randint(0, 33), rng.randint(0, 33))
                if imgfmt in (8, 9):
                    # Components inside the box: FreeType refuses others.
                    p.px = []
                    p.comps = [(rng.randint(1, 12), rng.choice((0, 0, 1, 2, 3, 4, 8)),
                                rng.randint(0, 8)) for _ in range(rng.randint(0, 3))]
                    boxes = [((subs[0][3] + subs[1][3])[c - 1], dx, dy) for c, dx, dy in p.comps]
                    if i == 3:
                        p.comps.append((g + 1, 1, 2))   # a composite in a composite
                        boxes.append((imgs[1], 1, 2))
                    p.w = max([q.w + dx for q, dx, dy in boxes] + [0]) + rng.randint(0, 3)
                    p.h = max([q.h + dy for q, dx, dy in boxes] + [0]) + rng.randint(0, 3)
                imgs.append(p)
            if ifmt in (1, 3, 4, 5):
                imgs[2] = None   # no image
            subs.append((ifmt, imgfmt, g, imgs))
            g += n
        strikes.append({"ppem": ppem, "depth": depth, "subs": subs})
    return strikes, g


# --- The readers. ---

def run_dump(dump, path, face):
    out = subprocess.run([dump, path] + ([str(face)] if face is not None else []),
                         capture_output=True, text=True, check=True).stdout
    strikes, glyphs = [], {}
    for line in out.splitlines():
        f = line.split()
        if f[0] == "strike":
            strikes.append({"ppem": (int(f[3]), int(f[4])), "depth": int(f[6])})
        elif f[0] == "glyph":
            st, sub, g = int(f[1]), int(f[2]), int(f[3])
            r = {"pair": f[4], "res": f[5]}
            if f[5] == "ok":
                w, h, bx, by, ha, vbx, vby, va, warn, read = map(int, f[6:16])
                r.update(w=w, h=h, bx=bx, by=by, hadv=ha, vbx=vbx, vby=vby, vadv=va,
                         warn=warn, lv=[int(c) for c in f[16]] if f[16] != "-" else [])
            glyphs.setdefault((st, g), []).append(r)
    return strikes, glyphs


def level(v, top):
    return (2 * INK * v + top) // (2 * top)


def unpack(data, w, h, depth, aligned):
    """Levels of an image, pixel (x, y) at bit y * row + x * depth."""
    row = (w * depth + 7) // 8 * 8 if aligned else w * depth
    top = (1 << depth) - 1
    out = []
    for y in range(h):
        for x in range(w):
            n = y * row + x * depth
            b = data[n // 8] if n // 8 < len(data) else 0
            out.append(level(b >> (8 - depth - n % 8) & top, top))
    return out


def ink(lv, w, bx, by):
    """Nonzero levels by (x, y) from the glyph origin, y up."""
    return {(bx + n % w, by - n // w): v for n, v in enumerate(lv) if v}


class Strike:
    """One strike as fontTools reads it, with composites assembled here."""

    def __init__(self, f, si):
        st = f["EBLC"].strikes[si]
        self.depth = st.bitmapSizeTable.bitDepth
        self.data = f["EBDT"].strikeData[si]
        self.index_metrics, self.image_size = {}, {}
        for sub in st.indexSubTables:
            for name in sub.names:
                self.index_metrics[name] = sub.metrics if sub.indexFormat in (2, 5) else None
                if sub.indexFormat in (2, 5):
                    self.image_size[name] = sub.imageSize

    def metrics(self, name):
        gl = self.data[name]
        return self.index_metrics.get(name) if gl.getFormat() == 5 else gl.metrics

    def levels(self, name, level=1, x0=0):
        """The glyph's levels, and whether FreeType draws it right at x0 of
        the outermost composite."""
        gl, m = self.data[name], self.metrics(name)
        fmt = gl.getFormat()
        if fmt not in (8, 9):
            return unpack(gl.imageData, m.width, m.height, self.depth, fmt in (1, 6)), True
        canvas = [0] * (m.width * m.height)
        ft_ok = True
        for c in gl.componentArray if level <= 4 else []:
            if c.name not in self.data:
                continue
            cm = self.metrics(c.name)
            lv, ok = self.levels(c.name, level + 1, x0 + c.xOffset)
            cfmt = self.data[c.name].getFormat()
            x = x0 + c.xOffset
            if self.depth == 1:
                ft_ok = ft_ok and ok and (x % 8 == 0 or cfmt in (1, 6, 8, 9))
            else:
                ft_ok = ft_ok and ok and x == 0
            for n, v in enumerate(lv):
                x, y = c.xOffset + n % cm.width, c.yOffset + n // cm.width
                if v and 0 <= x < m.width and 0 <= y < m.height:
                    at = y * m.width + x
                    ft_ok = ft_ok and (self.depth == 1 or not canvas[at])
                    canvas[at] = max(canvas[at], v)
        return canvas, ft_ok


def check_fonttools(path, face, strikes, glyphs):
    """Metrics and pixels; returns the glyphs checked and those FreeType
    cannot be held to."""
    f = TTFont(path, fontNumber=face if face is not None else -1, lazy=True)
    loc, dat = f["EBLC"], f["EBDT"]
    seen, no_ft = 0, set()
    for si, st in enumerate(loc.strikes):
        strike = Strike(f, si)
        index_metrics = strike.index_metrics
        for name, gl in dat.strikeData[si].items():
            gid = f.getGlyphID(name)
            mine = [r for r in glyphs.get((si, gid), []) if r["res"] == "ok"]
            if not mine:
                raise Fail("strike %d glyph %d: fontTools has an image, the converter none" % (si, gid))
            r = mine[-1]   # fontTools keeps the last range's image of a glyph
            fmt = gl.getFormat()
            m = index_metrics.get(name) if fmt == 5 else gl.metrics
            want = (m.width, m.height, m.BearingX if hasattr(m, "BearingX") else m.horiBearingX,
                    m.BearingY if hasattr(m, "BearingY") else m.horiBearingY,
                    m.Advance if hasattr(m, "Advance") else m.horiAdvance)
            got = (r["w"], r["h"], r["bx"], r["by"], r["hadv"])
            if got != want:
                raise Fail("strike %d glyph %d (format %d): metrics %s, fontTools %s"
                           % (si, gid, fmt, got, want))
            if hasattr(m, "vertAdvance"):
                vw = (m.vertBearingX, m.vertBearingY, m.vertAdvance)
                vg = (r["vbx"], r["vby"], r["vadv"])
                if vg != vw:
                    raise Fail("strike %d glyph %d: vertical metrics %s, fontTools %s"
                               % (si, gid, vg, vw))
            lv, ft_ok = strike.levels(name)
            if fmt in (2, 7) and name in strike.image_size:
                head = 5 if fmt == 2 else 8
                size = head + (m.width * m.height * strike.depth + 7) // 8
                ft_ok = ft_ok and size == strike.image_size[name]
            if lv != r["lv"]:
                raise Fail("strike %d glyph %d (format %d): pixels differ from fontTools'"
                           % (si, gid, fmt))
            if not ft_ok:
                no_ft.add((si, gid))
            seen += 1
    return seen, no_ft


def check_freetype(path, face, strikes, glyphs, no_ft):
    fa = freetype.Face(path, index=face or 0)
    if fa.num_fixed_sizes != len(strikes):
        raise Fail("FreeType has %d strikes, the converter %d" % (fa.num_fixed_sizes, len(strikes)))
    seen = comps = 0
    for (si, gid), rs in sorted(glyphs.items()):
        r = rs[0]   # FreeType takes the first range that holds a glyph
        if r["res"] != "ok" or (si, gid) in no_ft:
            continue
        fa.select_size(si)
        try:
            fa.load_glyph(gid, freetype.FT_LOAD_DEFAULT)
        except freetype.FT_Exception as e:
            if not any(r["lv"]):
                continue   # FreeType refuses some images of no pixels (imageSize 0)
            raise Fail("strike %d glyph %d: FreeType cannot load it (%s)" % (si, gid, e))
        g = fa.glyph
        b = g.bitmap
        # Pixels of 1, 2, 4 or 8 bits, rows pitch bytes apart.
        bpp = {freetype.FT_PIXEL_MODE_MONO: 1, freetype.FT_PIXEL_MODE_GRAY2: 2,
               freetype.FT_PIXEL_MODE_GRAY4: 4, freetype.FT_PIXEL_MODE_GRAY: 8}[b.pixel_mode]
        top = (1 << bpp) - 1
        lv = [level(b.buffer[y * b.pitch + x * bpp // 8] >> (8 - bpp - x * bpp % 8) & top, top)
              for y in range(b.rows) for x in range(b.width)]
        theirs = ink(lv, b.width, g.bitmap_left, g.bitmap_top) if b.width else {}
        mine = ink(r["lv"], r["w"], r["bx"], r["by"]) if r["w"] else {}
        if theirs != mine:
            raise Fail("strike %d glyph %d (%s): inked pixels differ from FreeType's:\n mine %s\n"
                       " FreeType %s" % (si, gid, r["pair"], sorted(mine.items()),
                                         sorted(theirs.items())))
        if g.advance.x != 64 * r["hadv"]:
            raise Fail("strike %d glyph %d: advance %d, FreeType %d/64"
                       % (si, gid, r["hadv"], g.advance.x))
        seen += 1
        comps += r["pair"].endswith(("-8", "-9"))
    return seen, comps


def check(dump, path, face, want_pairs=None):
    strikes, glyphs = run_dump(dump, path, face)
    bad = [(k, r) for k, rs in glyphs.items() for r in rs if r["res"] not in ("ok", "none")]
    if bad:
        raise Fail("not read: %s" % bad[:5])
    if want_pairs:
        pairs = {r["pair"] for rs in glyphs.values() for r in rs if r["res"] == "ok"}
        missing = set(want_pairs) - pairs
        if missing:
            raise Fail("no glyph decoded in the pairs %s" % sorted(missing))
    n_ft, no_ft = check_fonttools(path, face, strikes, glyphs)
    n_free, n_comps = check_freetype(path, face, strikes, glyphs, no_ft)
    print("%s: %d strikes, %d glyph images as fontTools reads them, %d as FreeType draws them"
          " (%d composites)" % (os.path.basename(path), len(strikes), n_ft, n_free, n_comps))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dump")
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--keep")
    ap.add_argument("--font")
    ap.add_argument("--face", type=int)
    ap.add_argument("--seeds")
    a = ap.parse_args()
    if a.seeds:
        os.makedirs(a.seeds, exist_ok=True)
        for seed in range(1, 9):
            strikes, n = test_strikes(seed)
            for k, st in enumerate(strikes):
                eblc, ebdt = bitmap_tables([st])
                with open(os.path.join(a.seeds, "bits_%d_%d" % (seed, k)), "wb") as fp:
                    fp.write(struct.pack(">I", len(eblc)) + eblc + ebdt)
        return 0
    try:
        if a.write:
            d = a.keep or tempfile.mkdtemp(prefix="xcheck_bits.", dir=os.environ.get("GW_TMP"))
            os.makedirs(d, exist_ok=True)
            for seed in (1, 2, 3):
                strikes, n = test_strikes(seed)
                path = os.path.join(d, "formats_%d.ttf" % seed)
                with open(path, "wb") as fp:
                    fp.write(font(strikes, n))
                check(a.dump, path, None, ["%d-%d" % p for p in PAIRS])
                if not a.keep:
                    os.unlink(path)
            if not a.keep:
                os.rmdir(d)
        else:
            if not os.path.exists(a.font):
                print("not installed: " + a.font)
                return SKIP
            check(a.dump, a.font, a.face)
    except Fail as e:
        print("FAIL: %s" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
