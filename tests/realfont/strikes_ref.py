#!/usr/bin/python3
"""A reading of a font's strikes apart from the converter's: fontTools
parses the tables, the pixels are unpacked here, composites are put
together here, and FreeType's rendering of the same glyphs is held against
it. From it come the glyph records a bitmap-font file must hold.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_bmf  # noqa: E402
import check_ttf  # noqa: E402
from check_ttf import Fail, expect  # noqa: E402
from mkstrikes import unpack_bits  # noqa: E402

REC_INK = 7
SMALL = (1, 2, 8)
BYTE_ALIGNED = (1, 6)


class Img:
    """A decoded glyph: bigGlyphMetrics fields and raw pixel values; where
    the components of a composite overlap, the larger value wins."""
    def __init__(self, fmt, w, h, bx, by, ha, va, rows):
        self.fmt, self.w, self.h, self.bx, self.by, self.ha, self.va = fmt, w, h, bx, by, ha, va
        self.rows = rows
        self.parts = []   # a composite's component images


class Strike:
    def __init__(self, bst):
        self.ppem_x, self.ppem_y = bst.ppemX, bst.ppemY
        self.depth = bst.bitDepth
        self.pairs = []    # (indexFormat, imageFormat, first, last)
        self.imgs = {}     # glyph id -> [Img], in subtable order


def _glyph(data, name, fmt):
    g = data[name]
    if fmt == 8 and "metrics" not in g.__dict__:
        # fontTools 4.38 decodes format 8 into a metrics object it never made.
        from fontTools.ttLib.tables.BitmapGlyphMetrics import SmallGlyphMetrics
        g.__dict__["metrics"] = SmallGlyphMetrics()
    if fmt in (8, 9):
        g.componentArray   # decodes the image, its metrics too
    return g


def _metrics(m, fmt, ppem_y):
    """(w, h, bx, by, hadv, vadv); small metrics of a horizontal strike take
    the strike's ppemY as vertical advance."""
    if fmt in SMALL:
        return m.width, m.height, m.BearingX, m.BearingY, m.Advance, ppem_y
    return m.width, m.height, m.horiBearingX, m.horiBearingY, m.horiAdvance, m.vertAdvance


def decode(font):
    """[Strike] of a TTFont with EBLC/EBDT."""
    out = []
    for k, st in enumerate(font["EBLC"].strikes):
        s = Strike(st.bitmapSizeTable)
        data = font["EBDT"].strikeData[k]
        owner = {}   # glyph id -> its first subtable's (ist, fmt), for components
        comps = []
        for ist in st.indexSubTables:
            fmt = ist.imageFormat
            s.pairs.append((ist.indexFormat, fmt, ist.firstGlyphIndex, ist.lastGlyphIndex))
            for name in ist.names:
                gid = font.getGlyphID(name)
                g = _glyph(data, name, fmt)
                m = ist.metrics if fmt == 5 else g.metrics
                w, h, bx, by, ha, va = _metrics(m, fmt, s.ppem_y)
                if fmt in (8, 9):
                    cl = [(font.getGlyphID(c.name), c.xOffset, c.yOffset) for c in g.componentArray]
                    img = Img(fmt, w, h, bx, by, ha, va, None)
                    comps.append((img, cl))
                else:
                    rows = unpack_bits(g.imageData, w, h, s.depth, fmt in BYTE_ALIGNED)
                    img = Img(fmt, w, h, bx, by, ha, va, rows)
                s.imgs.setdefault(gid, []).append(img)
                owner.setdefault(gid, img)
        for img, cl in comps:
            rows = [[0] * img.w for _ in range(img.h)]
            for cg, dx, dy in cl:
                c = owner.get(cg)
                if c is None or c.rows is None:
                    raise Fail("strike %d: component %d of a composite has no simple image"
                               % (s.ppem_y, cg))
                img.parts.append(c)
                for y, r in enumerate(c.rows):
                    for x, v in enumerate(r):
                        X, Y = x + dx, y + dy
                        if v and 0 <= X < img.w and 0 <= Y < img.h:
                            rows[Y][X] = max(rows[Y][X], v)
            img.rows = rows
        out.append(s)
    return out


def levels(rows, depth):
    """Raw values as record levels 0..7, in proportion, rounded."""
    top = (1 << depth) - 1
    return [[(2 * REC_INK * v + top) // (2 * top) for v in r] for r in rows]


def record(img, depth):
    """The glyph record of a decoded glyph."""
    lv = levels(img.rows, depth)
    head = struct.pack(">ff", *check_bmf.REC_CONSTS)
    adv = struct.pack(">ff", img.ha, img.va)
    inked = [y for y in range(img.h) if any(lv[y])]
    if not inked:
        return head + struct.pack(">hhhh", 0, 0, -1, -1) + adv
    xs = [x for x in range(img.w) if any(lv[y][x] for y in inked)]
    x0, x1, y0, y1 = xs[0], xs[-1], inked[0], inked[-1]
    out = [head, struct.pack(">hhhh", x0 + img.bx, y0 - img.by, x1 + img.bx, y1 - img.by), adv]
    for y in range(y0, y1 + 1):
        row = lv[y][x0:x1 + 1] + [0]
        out.append(bytes(row[i] << 4 | row[i + 1] for i in range(0, x1 - x0 + 1, 2)))
    return b"".join(out)


def _ft_rows(bm):
    """The rows of a FreeType bitmap as raw values."""
    mode_bits = {1: 1, 2: 8, 3: 2, 4: 4}
    if bm.pixel_mode not in mode_bits:
        raise Fail("FreeType pixel mode %d" % bm.pixel_mode)
    d = mode_bits[bm.pixel_mode]
    buf = bytes(bm.buffer)
    return [unpack_bits(buf[y * bm.pitch:(y + 1) * bm.pitch], bm.width, 1, d)[0]
            for y in range(bm.rows)]


def _ft_trusted(img, depth):
    """Whether FreeType 2.12 draws the pixels of such an image as they are.
    It does not for components of grey composites (drawn away from their
    offsets), nor always for bit-aligned components (pixels dropped that the
    same images byte-aligned keep), nor for a grey bit-aligned image exactly
    as long as rows starting on a byte would be (3 x 3 pixels of 2 bits,
    say), which it reads as such rows."""
    if img.parts:
        return depth == 1 and all(c.fmt in BYTE_ALIGNED for c in img.parts)
    row = (img.w * depth + 7) // 8
    return not (depth > 1 and img.fmt in (2, 5, 7) and img.h > 1 and img.w * depth % 8 and
                (img.w * img.h * depth + 7) // 8 == img.h * row)


def freetype_agrees(path, strikes):
    """FreeType renders every glyph of every strike of the font at path as
    decoded here: size, position, advances, and every pixel where FreeType
    can be trusted with them. Glyphs a strike has no image for are not
    asked. Returns the glyphs compared and those of them whose pixels were
    not."""
    import freetype
    face = freetype.Face(path)
    expect(face.num_fixed_sizes == len(strikes),
           "FreeType sees %d strikes, want %d" % (face.num_fixed_sizes, len(strikes)))
    n = boxed = 0
    for k, s in enumerate(strikes):
        face.select_size(k)
        for gid, imgs in s.imgs.items():
            img = imgs[0]
            face.load_glyph(gid, freetype.FT_LOAD_DEFAULT)
            sl = face.glyph
            got = (sl.bitmap.width, sl.bitmap.rows, sl.bitmap_left, sl.bitmap_top,
                   sl.advance.x // 64)
            want = (img.w, img.h, img.bx, img.by, img.ha)
            expect(got == want, "strike %d glyph %d: FreeType box/advance %s, decoded %s"
                   % (s.ppem_y, gid, got, want))
            if img.fmt not in SMALL:
                expect(sl.metrics.vertAdvance // 64 == img.va, "strike %d glyph %d: vertAdvance"
                       % (s.ppem_y, gid))
            n += 1
            if not _ft_trusted(img, s.depth):
                boxed += 1
                continue
            expect(_ft_rows(sl.bitmap) == img.rows,
                   "strike %d glyph %d (format %d): FreeType's pixels differ from the decoding"
                   % (s.ppem_y, gid, img.fmt))
    return n, boxed


def check_files(font, strikes, base, lines):
    """Every bitmap-font file beside base holds the decoded strikes' records,
    and the run reported no format it did not read nor damage."""
    sub03 = check_ttf.first_03(font.reader["cmap"])
    hashsize = 1
    while hashsize < check_bmf.map_count(sub03):
        hashsize *= 2
    cm = font["cmap"].getcmap(0, 3).cmap
    gmap = {c: font.getGlyphID(n) for c, n in cm.items() if c <= 0xFFFE}
    gmap = {c: g for c, g in gmap.items() if g}
    texts = check_bmf.names(font)
    d = os.path.dirname(base)
    stem = os.path.basename(base) + "_"
    files = sorted(p for p in os.listdir(d) if p.startswith(stem))
    want = sorted({stem + str(s.ppem_y) for s in strikes})
    expect(files == want, "bmf files %s, want %s" % (files, want))
    total = 0
    for s in strikes:
        recs = {g: [record(i, s.depth) for i in imgs] for g, imgs in s.imgs.items()}
        total += check_bmf.check_bmf("%s_%d" % (base, s.ppem_y), s.ppem_y, texts,
                                     hashsize - 1, gmap, recs)
    bad = [x for x in lines if x.startswith(("not supported bitmap format", "broken bitmap data"))]
    expect(not bad, "the run reported %s" % bad[:3])
    return total
