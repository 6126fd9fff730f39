#!/usr/bin/python3
"""Writes a font whose strikes hold one real strike in every index and
image format of the bitmap tables.

The glyphs of a strike of an installed font (as fontTools decodes it) are
stored again, one strike per layout: index formats 1 to 5 with the image
formats they can hold (1, 2, 5, 6, 7), each strike with a range of
composites (8 or 9) made of two of its own glyphs, and grey strikes of 2, 4
and 8 bits. Two sfnts come out of the same tables: a Macintosh-style one
(version "true", bdat/bloc) for the converter, and one with version
0x00010000 and EBDT/EBLC for fontTools and FreeType.

usage: mkstrikes.py SRC MAC_OUT STD_OUT [--ppem N] [--glyphs N] [--widen N] [--win-names]
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkmac  # noqa: E402

# Per strike: bitDepth, and its index subtables in array order as
# (index format, image format, share of the glyphs). A share "comp" is the
# composite range: glyphs whose images become two components each.
LAYOUTS = [(1, [(i, f, "half"), (i, f, "rest"), (i, 8 if f in (1, 2) else 9, "comp")])
           for i in (1, 3, 4) for f in (1, 2, 6, 7)]
LAYOUTS += [(1, [(i, f, "half"), (i, f, "rest"), (i, 9 if f in (5, 6, 7) else 8, "comp")])
            for i in (2, 5) for f in (5, 1, 2, 6, 7)]
LAYOUTS += [
    (2, [(1, 7, "half"), (5, 5, "rest"), (3, 9, "comp")]),
    (2, [(2, 1, "half"), (4, 2, "rest"), (1, 8, "comp")]),
    (4, [(3, 6, "half"), (2, 5, "rest"), (4, 9, "comp")]),
    (8, [(4, 1, "half"), (1, 2, "rest"), (2, 8, "comp")]),
]
COMP_RANGE = 24           # glyphs in a strike's composite range, at most
SMALL = (1, 2, 8)         # image formats with small metrics
BYTE_ALIGNED = (1, 6)
CONSTANT = (2, 5)         # index formats whose images all have one size


class Glyph:
    """bigGlyphMetrics and pixels (rows of values 0 .. 2^depth - 1)."""
    def __init__(self, w, h, bx, by, ha, vbx, vby, va, rows):
        self.w, self.h, self.bx, self.by, self.ha = w, h, bx, by, ha
        self.vbx, self.vby, self.va, self.rows = vbx, vby, va, rows

    def big(self):
        return struct.pack(">BBbbBbbB", self.h, self.w, self.bx, self.by, self.ha,
                           self.vbx, self.vby, self.va)

    def small(self):
        return struct.pack(">BBbbB", self.h, self.w, self.bx, self.by, self.ha)


def unpack_bits(data, w, h, depth=1, aligned=False):
    """Rows of pixel values of an image, depth bits a pixel, most significant
    first; aligned rows start on a byte. Pixels past the data read as 0."""
    row_bits = (w * depth + 7) // 8 * 8 if aligned else w * depth
    s = "".join(map("{:08b}".format, data))
    s += "0" * max(0, row_bits * h - len(s))
    if depth == 1:
        return [list(map(int, s[y * row_bits:y * row_bits + w])) for y in range(h)]
    return [[int(s[y * row_bits + x * depth:y * row_bits + (x + 1) * depth], 2) for x in range(w)]
            for y in range(h)]


def pack_bits(rows, depth=1, aligned=False):
    """The inverse of unpack_bits, the last byte filled up with zero bits."""
    acc, n = 0, 0
    for row in rows:
        for v in row:
            acc, n = acc << depth | v, n + depth
        if aligned and n % 8:
            acc, n = acc << (8 - n % 8), n + 8 - n % 8
    if n % 8:
        acc, n = acc << (8 - n % 8), n + 8 - n % 8
    return acc.to_bytes(n // 8, "big")


def source_strike(font, ppem):
    """glyph id -> Glyph of the strike of font with that ppemY, 1-bit."""
    strikes = font["EBLC"].strikes
    for k, s in enumerate(strikes):
        if s.bitmapSizeTable.ppemY == ppem:
            break
    else:
        raise SystemExit("no strike of %d ppem" % ppem)
    if s.bitmapSizeTable.bitDepth != 1:
        raise SystemExit("the source strike must be 1-bit")
    data = font["EBDT"].strikeData[k]
    out = {}
    for ist in s.indexSubTables:
        for name in ist.names:
            bm = data[name]
            m = ist.metrics if ist.imageFormat == 5 else bm.metrics
            if ist.imageFormat in (1, 2):
                big = (m.width, m.height, m.BearingX, m.BearingY, m.Advance, 0, 0, ppem)
            else:
                big = (m.width, m.height, m.horiBearingX, m.horiBearingY, m.horiAdvance,
                       m.vertBearingX, m.vertBearingY, m.vertAdvance)
            rows = unpack_bits(bm.imageData, m.width, m.height, 1,
                               ist.imageFormat in BYTE_ALIGNED)
            out[font.getGlyphID(name)] = Glyph(*big, rows)
    return s.bitmapSizeTable, out


def widened(g, k):
    """The glyph k times wider, each pixel k pixels of a row: rows of up to
    255 pixels from strikes of narrow ones (bearings kept, the advance as
    far as it goes)."""
    if g.w * k > 255:
        raise SystemExit("%d times wider, %d pixels leave the field" % (k, g.w * k))
    rows = [[v for v in r for _ in range(k)] for r in g.rows]
    return Glyph(g.w * k, g.h, g.bx, g.by, min(255, g.ha * k), g.vbx, g.vby, g.va, rows)


def clamp8(v):
    return max(-128, min(127, v))


def cropped(g):
    """The glyph cut to its inked box, the bearings moved with it."""
    ys = [y for y in range(g.h) if any(g.rows[y])]
    if not ys:
        return Glyph(0, 0, 0, 0, g.ha, g.vbx, g.vby, g.va, [])
    xs = [x for x in range(g.w) if any(r[x] for r in g.rows)]
    x0, x1, y0, y1 = xs[0], xs[-1], ys[0], ys[-1]
    rows = [r[x0:x1 + 1] for r in g.rows[y0:y1 + 1]]
    return Glyph(x1 - x0 + 1, y1 - y0 + 1, clamp8(g.bx + x0), g.by - y0, g.ha,
                 clamp8(g.vbx + x0), g.vby - y0, g.va, rows)


def padded(g, left, top, w, h):
    """The glyph in a cell of w x h pixels whose top left lies at (left, top)
    from the origin: the images of a constant-size subtable share one."""
    dx, dy = g.bx - left, top - g.by
    rows = [[0] * w for _ in range(h)]
    for y, r in enumerate(g.rows):
        rows[y + dy][dx:dx + g.w] = r
    return Glyph(w, h, left, top, g.ha, g.vbx - dx, g.vby - dy, g.va, rows)


def varied(g, gid):
    """Same size, other bearings and advance: images of a constant size that
    still carry their own metrics."""
    return Glyph(g.w, g.h, g.bx + gid % 3 - 1, g.by + gid % 2, g.ha + gid % 2, g.vbx, g.vby,
                 g.va - gid % 2, g.rows)


def greyed(g, depth):
    """The glyph's ink at levels below full here and there, and faint
    values beside it: values that round to each side of a level."""
    top = (1 << depth) - 1
    ink = sorted({top, top - top // 7, top - 2 * top // 5, (top + 1) // 2})
    faint = sorted({0, top // 14, top // 14 + 1, 1})
    rows = [[ink[(x + 2 * y) % len(ink)] if v else
             faint[(3 * x + y) % len(faint)] * ((x + y) % 3 == 0)
             for x, v in enumerate(r)] for y, r in enumerate(g.rows)]
    return Glyph(g.w, g.h, g.bx, g.by, g.ha, g.vbx, g.vby, g.va, rows)


def missing(gid, ifmt):
    """Glyphs a subtable with offsets or a glyph list leaves without image."""
    return ifmt in (1, 3, 4, 5) and gid % 11 == 5


def encode_image(g, fmt, depth):
    if fmt == 5:
        return pack_bits(g.rows, depth)
    head = g.small() if fmt in SMALL else g.big()
    return head + pack_bits(g.rows, depth, fmt in BYTE_ALIGNED)


def encode_composite(g, fmt):
    """g.rows is here a list of (glyph id, dx, dy)."""
    head = g.small() + b"\0" if fmt == 8 else g.big()
    return head + struct.pack(">H", len(g.rows)) + b"".join(
        struct.pack(">Hbb", c, dx, dy) for c, dx, dy in g.rows)


def index_subtable(ifmt, imgfmt, first, last, images, data_off, const):
    """images: glyph id -> bytes, for the glyphs that have one. const: the
    metrics of a constant-size subtable."""
    hdr = struct.pack(">HHI", ifmt, imgfmt, data_off)
    gids = range(first, last + 1)
    blob = b""
    if ifmt in (1, 3):
        offs = []
        for g in gids:
            offs.append(len(blob))
            blob += images.get(g, b"")
        offs.append(len(blob))
        body = struct.pack(">%d%s" % (len(offs), "I" if ifmt == 1 else "H"), *offs)
    elif ifmt == 4:
        pairs = []
        for g in gids:
            if g in images:
                pairs.append((g, len(blob)))
                blob += images[g]
        pairs.append((0, len(blob)))
        body = struct.pack(">I", len(pairs) - 1) + b"".join(struct.pack(">HH", *p) for p in pairs)
    else:
        sizes = {len(b) for b in images.values()}
        if len(sizes) != 1:
            raise SystemExit("images of a constant-size subtable differ in size: %s" % sizes)
        size = sizes.pop()
        if ifmt == 2:
            blob = b"".join(images[g] for g in gids)
            body = struct.pack(">I", size) + const.big()
        else:
            have = [g for g in gids if g in images]
            blob = b"".join(images[g] for g in have)
            body = struct.pack(">I", size) + const.big() + struct.pack(">I", len(have))
            body += struct.pack(">%dH" % len(have), *have)
    sub = hdr + body
    return sub + b"\0" * (mkmac.pad4(len(sub)) - len(sub)), blob


def ranges(gids, shares):
    """The glyph range of each share: the composite range in the middle."""
    lo, hi = gids[0], gids[-1]
    mid = (lo + hi) // 2
    c = min(COMP_RANGE, len(gids) // 3) // 2
    out = {}
    for s in shares:
        if s == "half":
            out[s] = (lo, mid - c - 1)
        elif s == "comp":
            out[s] = (mid - c, mid + c - 1)
        else:
            out[s] = (mid + c, hi)
    return out


def strike_glyphs(src, depth, subs, rng):
    """glyph id -> Glyph for each subtable, as its formats store them."""
    full = [ifmt in CONSTANT for ifmt, _, _ in subs]
    # The one cell of the constant-size subtables: the union of all boxes.
    have = [src[g] for g in range(min(r[0] for r in rng.values()),
                                  max(r[1] for r in rng.values()) + 1) if g in src]
    left, top = min(g.bx for g in have), max(g.by for g in have)
    cw = max(g.bx + g.w for g in have) - left
    ch = top - min(g.by - g.h for g in have)
    per_sub = []
    for (ifmt, imgfmt, share), whole in zip(subs, full):
        lo, hi = rng[share]
        gl = {}
        for g in range(lo, hi + 1):
            if g not in src:
                continue
            if imgfmt in (8, 9):
                continue   # filled below
            x = padded(src[g], left, top, cw, ch) if whole else cropped(src[g])
            if whole and imgfmt != 5:
                x = varied(x, g)
            if depth > 1:
                x = greyed(x, depth)
            gl[g] = x
        per_sub.append(gl)
    # Composites: each glyph of the range made of a glyph of the first
    # range and one of the other, the second placed right of and below the
    # first's middle.
    mine = {}
    for (ifmt, _, _), gl in zip(subs, per_sub):
        mine.update((g, x) for g, x in gl.items() if not missing(g, ifmt))
    for k, (ifmt, imgfmt, share) in enumerate(subs):
        if imgfmt not in (8, 9):
            continue
        lo, hi = rng[share]
        a_lo, a_hi = rng["half"]
        b_lo, b_hi = rng["rest"]
        a_ids = [g for g in range(a_lo, a_hi + 1) if g in mine and mine[g].w]
        b_ids = [g for g in range(b_lo, b_hi + 1) if g in mine and mine[g].w]
        for n, g in enumerate(range(lo, hi + 1)):
            ga, gb = a_ids[(7 * n) % len(a_ids)], b_ids[(5 * n) % len(b_ids)]
            a, b = mine[ga], mine[gb]
            dx, dy = min(a.w // 2, 255 - b.w), a.h // 3
            w, h = max(a.w, dx + b.w), max(a.h, dy + b.h)
            per_sub[k][g] = Glyph(w, h, a.bx, a.by, a.ha, a.vbx, a.vby, a.va,
                                  [(ga, 0, 0), (gb, dx, dy)])
    return per_sub


def build(src, line_metrics, gids, ppem0):
    """bloc and bdat bodies for all LAYOUTS, strike k at ppemY ppem0 + k;
    every other strike has a wider ppemX."""
    bdat = bytearray(struct.pack(">I", 0x00020000))
    sizes, arrays = [], []
    n = len(LAYOUTS)
    arr_pos = 8 + 48 * n
    for k, (depth, subs) in enumerate(LAYOUTS):
        rng = ranges(gids, {s for _, _, s in subs})
        per_sub = strike_glyphs(src, depth, subs, rng)
        head, tail = b"", b""
        for (ifmt, imgfmt, share), gl in zip(subs, per_sub):
            lo, hi = rng[share]
            images = {}
            for g, x in gl.items():
                if missing(g, ifmt) and imgfmt not in (8, 9):
                    continue
                images[g] = encode_composite(x, imgfmt) if imgfmt in (8, 9) else \
                    encode_image(x, imgfmt, depth)
            const = next(iter(gl.values())) if gl else None
            if ifmt == 2 and len(images) != hi - lo + 1:
                raise SystemExit("index format 2 needs every glyph of its range")
            sub, blob = index_subtable(ifmt, imgfmt, lo, hi, images, len(bdat), const)
            bdat += blob
            head += struct.pack(">HHI", lo, hi, 8 * len(subs) + len(tail))
            tail += sub
        arr = head + tail
        sizes.append(struct.pack(">IIII", arr_pos, len(arr), len(subs), 0) + line_metrics * 2 +
                     struct.pack(">HHBBBb", gids[0], gids[-1], ppem0 + k + 3 * (k % 2), ppem0 + k,
                                 depth, 1))
        arrays.append(arr)
        arr_pos += len(arr)
    bloc = struct.pack(">II", 0x00020000, n) + b"".join(sizes) + b"".join(arrays)
    return bloc, bytes(bdat)


def make(src_path, ppem, nglyphs, ppem0=40, win_names=False, widen=1):
    """(Macintosh-style bytes, standard bytes) of the font made from the
    first nglyphs glyphs of the strike of src, widen times wider; with
    win_names, its name table keeps no Macintosh record."""
    from fontTools.ttLib import TTFont
    font = TTFont(src_path, lazy=True)
    bst, src = source_strike(font, ppem)
    h = bst.hori
    line = struct.pack(">bbBbbbbbbbbb", h.ascender, h.descender, h.widthMax,
                       h.caretSlopeNumerator, h.caretSlopeDenominator, h.caretOffset,
                       h.minOriginSB, h.minAdvanceSB, h.maxBeforeBL, h.minAfterBL, 0, 0)
    # Glyph 0 is left out: it has no code.
    gids = sorted(g for g in src if g)
    gids = list(range(gids[0], gids[-1] + 1))[:nglyphs]
    if widen > 1:
        src = {g: widened(src[g], widen) for g in gids if g in src}
    bloc, bdat = build(src, line, gids, ppem0)
    _, tables = mkmac.read_font(src_path)
    rest = [(t, b) for t, b in tables if t not in ("EBDT", "EBLC", "bdat", "bloc")]
    if win_names:
        rest = [(t, mkmac.build_name([r for r in mkmac.name_records(b) if r[0][0] != 1])
                 if t == "name" else b) for t, b in rest]
    mac = mkmac.write_sfnt(mkmac.MAC_VERSION, rest + [("bdat", bdat), ("bloc", bloc)])
    std = mkmac.write_sfnt(b"\0\1\0\0", rest + [("EBDT", bdat), ("EBLC", bloc)])
    return mac, std


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("src")
    ap.add_argument("mac_out")
    ap.add_argument("std_out")
    ap.add_argument("--ppem", type=int, default=32, help="the source strike")
    ap.add_argument("--glyphs", type=int, default=400, help="how many of its glyphs")
    ap.add_argument("--win-names", action="store_true", help="drop the Macintosh names")
    ap.add_argument("--widen", type=int, default=1, help="glyphs this many times wider")
    a = ap.parse_args()
    mac, std = make(a.src, a.ppem, a.glyphs, win_names=a.win_names, widen=a.widen)
    for path, data in ((a.mac_out, mac), (a.std_out, std)):
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    sys.exit(main())
