#!/usr/bin/python3
"""Makes samples/gwsample.mac, the Macintosh-style TrueType sample font.

Everything in it is drawn here: a 5 x 9 pixel font for printable ASCII
(7 rows above the baseline, 2 below), outlines that are the union of the
pixel squares, and three bitmap strikes (8, 16 and 24 pixels per em, the
pixels scaled 1, 2 and 3 times) in bdat/bloc written byte by byte.  The
strikes use the index/image format pairs (2,5) and (1,7) that the
converter reads, and the 8-pixel strike holds '~' as the pair (3,1),
which the converter reports as not supported.

The output is the same bytes on every run.  With --verify the file is
checked with fontTools on a standard copy (version 0x00010000, bitmap
tables as EBDT/EBLC).

Usage: /usr/bin/python3 tools/mksample.py [--verify] [OUT]
"""
import io
import struct
import sys

# The pixel font: rows top to bottom, '#' ink.  Rows 0-6 stand on the
# baseline, rows 7 and 8 hang below it; missing rows are blank.
PIXELS = r"""
  ..... ..... ..... ..... ..... ..... .....
! ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..
" .#.#. .#.#. .#.#. ..... ..... ..... .....
# .#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.
$ ..#.. .#### #.#.. .###. ..#.# ####. ..#..
% ##... ##..# ...#. ..#.. .#... #..## ...##
& .##.. #..#. #.#.. .#... #.#.# #..#. .##.#
' ..#.. ..#.. .#... ..... ..... ..... .....
( ...#. ..#.. .#... .#... .#... ..#.. ...#.
) .#... ..#.. ...#. ...#. ...#. ..#.. .#...
* ..... ..#.. #.#.# .###. #.#.# ..#.. .....
+ ..... ..#.. ..#.. ##### ..#.. ..#.. .....
, ..... ..... ..... ..... ..... .##.. .##.. ..#.. .#...
- ..... ..... ..... ##### ..... ..... .....
. ..... ..... ..... ..... ..... .##.. .##..
/ ..... ....# ...#. ..#.. .#... #.... .....
0 .###. #...# #..## #.#.# ##..# #...# .###.
1 ..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.
2 .###. #...# ....# ...#. ..#.. .#... #####
3 ##### ...#. ..#.. ...#. ....# #...# .###.
4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.
5 ##### #.... ####. ....# ....# #...# .###.
6 ..##. .#... #.... ####. #...# #...# .###.
7 ##### ....# ...#. ..#.. .#... .#... .#...
8 .###. #...# #...# .###. #...# #...# .###.
9 .###. #...# #...# .#### ....# ...#. .##..
: ..... .##.. .##.. ..... .##.. .##.. .....
; ..... .##.. .##.. ..... ..... .##.. .##.. ..#.. .#...
< ...#. ..#.. .#... #.... .#... ..#.. ...#.
= ..... ..... ##### ..... ##### ..... .....
> .#... ..#.. ...#. ....# ...#. ..#.. .#...
? .###. #...# ....# ...#. ..#.. ..... ..#..
@ .###. #...# ....# .##.# #.#.# #.#.# .###.
A .###. #...# #...# ##### #...# #...# #...#
B ####. #...# #...# ####. #...# #...# ####.
C .###. #...# #.... #.... #.... #...# .###.
D ###.. #..#. #...# #...# #...# #..#. ###..
E ##### #.... #.... ####. #.... #.... #####
F ##### #.... #.... ####. #.... #.... #....
G .###. #...# #.... #.### #...# #...# .####
H #...# #...# #...# ##### #...# #...# #...#
I .###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.
J ..### ...#. ...#. ...#. ...#. #..#. .##..
K #...# #..#. #.#.. ##... #.#.. #..#. #...#
L #.... #.... #.... #.... #.... #.... #####
M #...# ##.## #.#.# #.#.# #...# #...# #...#
N #...# #...# ##..# #.#.# #..## #...# #...#
O .###. #...# #...# #...# #...# #...# .###.
P ####. #...# #...# ####. #.... #.... #....
Q .###. #...# #...# #...# #.#.# #..#. .##.#
R ####. #...# #...# ####. #.#.. #..#. #...#
S .#### #.... #.... .###. ....# ....# ####.
T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..
U #...# #...# #...# #...# #...# #...# .###.
V #...# #...# #...# #...# #...# .#.#. ..#..
W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.
X #...# #...# .#.#. ..#.. .#.#. #...# #...#
Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..
Z ##### ....# ...#. ..#.. .#... #.... #####
[ .###. .#... .#... .#... .#... .#... .###.
\ ..... #.... .#... ..#.. ...#. ....# .....
] .###. ...#. ...#. ...#. ...#. ...#. .###.
^ ..#.. .#.#. #...# ..... ..... ..... .....
_ ..... ..... ..... ..... ..... ..... ..... #####
` .#... ..#.. ...#. ..... ..... ..... .....
a ..... ..... .###. ....# .#### #...# .####
b #.... #.... #.##. ##..# #...# #...# ####.
c ..... ..... .###. #.... #.... #...# .###.
d ....# ....# .##.# #..## #...# #...# .####
e ..... ..... .###. #...# ##### #.... .###.
f ..##. .#..# .#... ###.. .#... .#... .#...
g ..... ..... .#### #...# #...# #...# .#### ....# .###.
h #.... #.... #.##. ##..# #...# #...# #...#
i ..#.. ..... .##.. ..#.. ..#.. ..#.. .###.
j ...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##..
k #.... #.... #..#. #.#.. ##... #.#.. #..#.
l .##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.
m ..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#
n ..... ..... #.##. ##..# #...# #...# #...#
o ..... ..... .###. #...# #...# #...# .###.
p ..... ..... ####. #...# #...# #...# ####. #.... #....
q ..... ..... .#### #...# #...# #...# .#### ....# ....#
r ..... ..... #.##. ##..# #.... #.... #....
s ..... ..... .###. #.... .###. ....# ####.
t .#... .#... ###.. .#... .#... .#..# ..##.
u ..... ..... #...# #...# #...# #..## .##.#
v ..... ..... #...# #...# #...# .#.#. ..#..
w ..... ..... #...# #...# #.#.# #.#.# .#.#.
x ..... ..... #...# .#.#. ..#.. .#.#. #...#
y ..... ..... #...# #...# #...# #...# .#### ....# .###.
z ..... ..... ##### ...#. ..#.. .#... #####
{ ...#. ..#.. ..#.. .#... ..#.. ..#.. ...#.
| ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..
} .#... ..#.. ..#.. ...#. ..#.. ..#.. .#...
~ ..... ..... .#... #.#.# ...#. ..... .....
"""
NOTDEF = "##### #...# #...# #...# #...# #...# #####"

COLS, ROWS, ABOVE = 5, 9, 7      # cell of the pixel font; rows on or above the baseline
ADVANCE = 6                      # pixels, the same for every glyph
UNIT = 128                       # font units per pixel at the 8-pixel size
UPEM = 8 * UNIT
FIRST, LAST = 0x20, 0x7E
STRIKES = (1, 2, 3)              # pixel scale; ppem is 8 times it
FMT25_LAST = 0x3F                # codes 0x20-0x3F as (2,5), the rest as (1,7)
FMT31_CODE = 0x7E                # held as (3,1) in the 8-pixel strike

FAMILY, STYLE = "Glyphwain Sample", "Regular"
COPYRIGHT = ("Copyright (c) the glyphwain developers. Drawn for glyphwain; "
             "free to use, copy, change and redistribute.")
JA_FAMILY, JA_STYLE = "グリフ見本", "標準"
MAC_EPOCH_2024 = 3786825600      # head created/modified: fixed, so runs agree


def parse_pixels():
    glyphs = {}
    for line in PIXELS.strip("\n").split("\n"):
        ch, rows = line[0], line[2:].split()
        rows += ["." * COLS] * (ROWS - len(rows))
        assert len(rows) == ROWS and all(len(r) == COLS for r in rows), ch
        glyphs[ord(ch)] = [[c == "#" for c in r] for r in rows]
    assert sorted(glyphs) == list(range(FIRST, LAST + 1))
    return glyphs


def notdef_pixels():
    rows = NOTDEF.split() + ["." * COLS] * (ROWS - 7)
    return [[c == "#" for c in r] for r in rows]


def glyph_id(code):
    return code - FIRST + 1


# Outlines: the boundary of the union of the pixel squares, traced from the
# square edges that are not shared with a neighbour.
def outline(px):
    edges = set()
    for r, row in enumerate(px):
        for c, ink in enumerate(row):
            if not ink:
                continue
            y0, y1 = ABOVE - 1 - r, ABOVE - r          # y up, baseline at 0
            x0, x1 = c, c + 1
            # Clockwise in y-up coordinates, as TrueType wants outer contours.
            for e in (((x0, y0), (x0, y1)), ((x0, y1), (x1, y1)),
                      ((x1, y1), (x1, y0)), ((x1, y0), (x0, y0))):
                rev = (e[1], e[0])
                if rev in edges:
                    edges.remove(rev)
                else:
                    edges.add(e)
    out = {}
    for a, b in edges:
        out.setdefault(a, []).append(b)
    contours = []
    while out:
        start = min(out)
        pts, cur, prev_dir = [start], start, None
        while True:
            nexts = out[cur]
            if len(nexts) > 1 and prev_dir:
                # Where two squares touch corner to corner, turn right first,
                # which keeps the two apart.
                def turn(n):
                    d = (n[0] - cur[0], n[1] - cur[1])
                    cross = prev_dir[0] * d[1] - prev_dir[1] * d[0]
                    return 0 if cross < 0 else 1 if cross == 0 else 2
                nexts.sort(key=turn)
            nxt = nexts.pop(0)
            if not nexts:
                del out[cur]
            prev_dir = (nxt[0] - cur[0], nxt[1] - cur[1])
            cur = nxt
            if cur == start:
                break
            pts.append(cur)
        # Drop the points in the middle of straight runs.
        n = len(pts)
        keep = [pts[i] for i in range(n)
                if (pts[i - 1][0] - pts[i][0]) * (pts[(i + 1) % n][1] - pts[i][1]) !=
                   (pts[i - 1][1] - pts[i][1]) * (pts[(i + 1) % n][0] - pts[i][0])]
        contours.append([(x * UNIT, y * UNIT) for x, y in keep])
    return contours


def ink_box(px):
    """(minx, miny, maxx, maxy) of the ink in cell coordinates (y down), or None."""
    pts = [(c, r) for r, row in enumerate(px) for c, v in enumerate(row) if v]
    if not pts:
        return None
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def pack_bits(px, x0, y0, w, h, s, aligned):
    """The w x h pixel image (in screen pixels at scale s) from cell (x0, y0),
    bit-aligned (rows straight on) or byte-aligned (each row padded)."""
    out, acc, n = bytearray(), 0, 0
    for y in range(h):
        for x in range(w):
            acc = acc << 1 | px[y0 + y // s][x0 + x // s]
            n += 1
            if n == 8:
                out.append(acc)
                acc = n = 0
        if aligned and n:
            out.append(acc << (8 - n))
            acc = n = 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def big_metrics(h, w, bx, by, ha, vbx, vby, va):
    return struct.pack(">BBbbBbbB", h, w, bx, by, ha, vbx, vby, va)


def line_metrics(s):
    # ascender, descender, widthMax, caretSlopeNumerator, caretSlopeDenominator,
    # caretOffset, minOriginSB, minAdvanceSB, maxBeforeBL, minAfterBL, pad1, pad2
    return struct.pack(">bbBbbbbbbbbb", ABOVE * s, -(ROWS - ABOVE) * s, COLS * s,
                       1, 0, 0, 0, s, ABOVE * s, -(ROWS - ABOVE) * s, 0, 0)


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def make_bitmaps(glyphs):
    """bloc and bdat with one strike per scale."""
    bdat = bytearray(struct.pack(">I", 0x00020000))
    heads, arrays = [], []
    arr_pos = 8 + 48 * len(STRIKES)
    for s in STRIKES:
        ranges = []   # (first glyph, last glyph, index subtable with its imageDataOffset)
        # (2,5): whole cells, one size and one set of metrics for the range.
        w, h = COLS * s, ROWS * s
        size = (w * h + 7) // 8
        off = len(bdat)
        for code in range(FIRST, FMT25_LAST + 1):
            img = pack_bits(glyphs[code], 0, 0, w, h, s, False)
            bdat += img + b"\0" * (size - len(img))
        sub = struct.pack(">HHII", 2, 5, off, size)
        sub += big_metrics(h, w, 0, ABOVE * s, ADVANCE * s, 0, 0, ROWS * s)
        ranges.append((glyph_id(FIRST), glyph_id(FMT25_LAST), sub))
        # (1,7): each glyph cut to its ink, with its own metrics.
        last17 = FMT31_CODE - 1 if s == 1 else LAST
        off = len(bdat)
        offsets, data = [], bytearray()
        for code in range(FMT25_LAST + 1, last17 + 1):
            offsets.append(len(data))
            x0, y0, x1, y1 = ink_box(glyphs[code])
            gw, gh = (x1 - x0 + 1) * s, (y1 - y0 + 1) * s
            data += big_metrics(gh, gw, x0 * s, (ABOVE - y0) * s, ADVANCE * s,
                                0, 0, ROWS * s)
            data += pack_bits(glyphs[code], x0, y0, gw, gh, s, False)
        offsets.append(len(data))
        bdat += data
        sub = struct.pack(">HHI", 1, 7, off) + struct.pack(">%dI" % len(offsets), *offsets)
        ranges.append((glyph_id(FMT25_LAST + 1), glyph_id(last17), sub))
        if s == 1:
            # (3,1): 16-bit offsets, smallGlyphMetrics and byte-aligned rows.
            off = len(bdat)
            px = glyphs[FMT31_CODE]
            x0, y0, x1, y1 = ink_box(px)
            gw, gh = x1 - x0 + 1, y1 - y0 + 1
            img = struct.pack(">BBbbB", gh, gw, x0, ABOVE - y0, ADVANCE)
            img += pack_bits(px, x0, y0, gw, gh, 1, True)
            bdat += img
            sub = pad4(struct.pack(">HHIHH", 3, 1, off, 0, len(img)))
            ranges.append((glyph_id(FMT31_CODE), glyph_id(FMT31_CODE), sub))
        # indexSubTableArray, then the subtables, 4-byte aligned.
        arr = bytearray()
        body = bytearray()
        base = 8 * len(ranges)
        for first, last, sub in ranges:
            arr += struct.pack(">HHI", first, last, base + len(body))
            body += pad4(sub)
        block = bytes(arr + body)
        heads.append(struct.pack(">IIII", arr_pos, len(block), len(ranges), 0) +
                     line_metrics(s) + line_metrics(s) +
                     struct.pack(">HHBBBB", ranges[0][0], ranges[-1][1], 8 * s, 8 * s, 1, 1))
        arrays.append(block)
        arr_pos += len(block)
    bloc = struct.pack(">II", 0x00020000, len(STRIKES)) + b"".join(heads) + b"".join(arrays)
    assert all(len(h) == 48 for h in heads)
    return bytes(bloc), bytes(bdat)


def cmap_table():
    """(0,3) and (3,1) records sharing one format 4 subtable: FIRST-LAST to 1..95."""
    segs = [(FIRST, LAST, (glyph_id(FIRST) - FIRST) & 0xFFFF), (0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    p = 1
    while 2 * p <= n:
        p *= 2
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * n, 0, 2 * n, 2 * p, p.bit_length() - 1, 2 * n - 2 * p)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segs) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segs)
    sub += b"".join(struct.pack(">H", d) for _, _, d in segs)
    sub += b"\0\0" * n
    return struct.pack(">HHHHIHHI", 0, 2, 0, 3, 20, 3, 1, 20) + sub


def name_table():
    full = FAMILY + " " + STYLE
    ps = FAMILY.replace(" ", "") + "-" + STYLE
    recs = []
    for nid, text in ((0, COPYRIGHT), (1, FAMILY), (2, STYLE), (4, full), (6, ps)):
        recs.append(((1, 0, 0, nid), text.encode("mac_roman")))
        recs.append(((3, 1, 0x409, nid), text.encode("utf-16-be")))
    recs.append(((1, 1, 11, 1), JA_FAMILY.encode("shift_jis")))
    recs.append(((1, 1, 11, 2), JA_STYLE.encode("shift_jis")))
    recs.sort()
    head = struct.pack(">HHH", 0, len(recs), 6 + 12 * len(recs))
    store = b""
    for key, s in recs:
        head += struct.pack(">6H", *key, len(s), len(store))
        store += s
    return head + store


def outline_tables(glyphs):
    """glyf, loca, head, hhea, hmtx, maxp, OS/2 and post, compiled by fontTools."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont

    order = [".notdef"] + ["g%02X" % c for c in range(FIRST, LAST + 1)]
    cells = [notdef_pixels()] + [glyphs[c] for c in range(FIRST, LAST + 1)]
    fb = FontBuilder(UPEM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({c: order[glyph_id(c)] for c in range(FIRST, LAST + 1)})
    glyf, metrics = {}, {}
    for name, px in zip(order, cells):
        pen = TTGlyphPen(None)
        for contour in outline(px):
            pen.moveTo(contour[0])
            for pt in contour[1:]:
                pen.lineTo(pt)
            pen.closePath()
        glyf[name] = pen.glyph()
        box = ink_box(px)
        metrics[name] = (ADVANCE * UNIT, box[0] * UNIT if box else 0)
    fb.setupGlyf(glyf)
    fb.setupHorizontalMetrics(metrics)
    asc, desc = ABOVE * UNIT, (ROWS - ABOVE) * UNIT
    fb.setupHorizontalHeader(ascent=asc, descent=-desc)
    fb.setupNameTable({"familyName": FAMILY, "styleName": STYLE})
    fb.setupOS2(sTypoAscender=asc, sTypoDescender=-desc, sTypoLineGap=0,
                usWinAscent=asc, usWinDescent=desc, achVendID="GWSM")
    fb.setupPost(keepGlyphNames=False)
    fb.updateHead(created=MAC_EPOCH_2024, modified=MAC_EPOCH_2024, fontRevision=1.0)
    buf = io.BytesIO()
    fb.font.save(buf)
    font = TTFont(io.BytesIO(buf.getvalue()))
    keep = ("OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post")
    return {t: font.reader[t] for t in keep}


def word_sum(b):
    b = pad4(b)
    return sum(struct.unpack(">%dI" % (len(b) // 4), b)) & 0xFFFFFFFF


def write_sfnt(version, tables):
    """An sfnt with the tables sorted by tag, each 4-byte aligned, and head's
    checkSumAdjustment set for the whole file."""
    tags = sorted(tables, key=lambda t: t.encode("latin-1"))
    if "head" in tables:
        h = bytearray(tables["head"])
        h[8:12] = b"\0\0\0\0"
        tables = dict(tables, head=bytes(h))
    n = len(tags)
    p = 1
    while 2 * p <= n:
        p *= 2
    out = bytearray(struct.pack(">4sHHHH", version, n, 16 * p, p.bit_length() - 1, 16 * n - 16 * p))
    pos = 12 + 16 * n
    for t in tags:
        out += struct.pack(">4sIII", t.encode("latin-1"), word_sum(tables[t]), pos, len(tables[t]))
        pos += len(pad4(tables[t]))
    head_pos = None
    for t in tags:
        if t == "head":
            head_pos = len(out)
        out += pad4(tables[t])
    if head_pos is not None:
        adj = (0xB1B0AFBA - word_sum(bytes(out))) & 0xFFFFFFFF
        out[head_pos + 8:head_pos + 12] = struct.pack(">I", adj)
    return bytes(out)


def make_font():
    glyphs = parse_pixels()
    tables = outline_tables(glyphs)
    tables["cmap"] = cmap_table()
    tables["name"] = name_table()
    tables["bloc"], tables["bdat"] = make_bitmaps(glyphs)
    return write_sfnt(b"true", tables)


def standard_copy(data):
    """The font as fontTools reads it: version 0x00010000, EBDT/EBLC."""
    (n,) = struct.unpack_from(">H", data, 4)
    tables = {}
    for i in range(n):
        tag, _, off, ln = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tag = tag.decode("latin-1")
        tables[{"bdat": "EBDT", "bloc": "EBLC"}.get(tag, tag)] = data[off:off + ln]
    return write_sfnt(b"\0\1\0\0", tables)


def verify(data):
    """Checks the font with fontTools; returns a list of faults."""
    from fontTools.ttLib import TTFont

    faults = []
    glyphs = parse_pixels()
    if data[:4] != b"true":
        faults.append("version word is not 'true'")
    font = TTFont(io.BytesIO(standard_copy(data)))
    for tag in font.keys():
        font[tag]   # decompiles every table
    cmap = font["cmap"]
    for pid, eid in ((0, 3), (3, 1)):
        sub = cmap.getcmap(pid, eid)
        if sub is None or sub.format != 4 or len(sub.cmap) != LAST - FIRST + 1:
            faults.append("cmap (%d,%d) format 4 subtable missing or short" % (pid, eid))
    name = font["name"]
    if name.getName(1, 1, 0, 0) is None or str(name.getName(1, 1, 0, 0)) != FAMILY:
        faults.append("no Macintosh English family name")
    ja = [r for r in name.names if (r.platformID, r.platEncID, r.langID, r.nameID) == (1, 1, 11, 1)]
    if not ja or ja[0].string != JA_FAMILY.encode("shift_jis"):
        faults.append("no Shift-JIS Japanese family name")
    order = font.getGlyphOrder()
    gs = font.getGlyphSet()
    from fontTools.pens.boundsPen import BoundsPen
    for code in range(FIRST, LAST + 1):
        px = glyphs[code]
        box = ink_box(px)
        pen = BoundsPen(gs)
        gs[order[glyph_id(code)]].draw(pen)
        want = None if not box else (box[0] * UNIT, (ABOVE - 1 - box[3]) * UNIT,
                                     (box[2] + 1) * UNIT, (ABOVE - box[1]) * UNIT)
        if pen.bounds != want:
            faults.append("outline of %r: bounds %s, pixels say %s" % (chr(code), pen.bounds, want))
    eblc, ebdt = font["EBLC"], font["EBDT"]
    if len(eblc.strikes) != len(STRIKES):
        faults.append("%d strikes, not %d" % (len(eblc.strikes), len(STRIKES)))
    pairs = set()
    for k, (strike, sdata) in enumerate(zip(eblc.strikes, ebdt.strikeData)):
        s = STRIKES[k]
        if strike.bitmapSizeTable.ppemY != 8 * s:
            faults.append("strike %d: ppem %d" % (k, strike.bitmapSizeTable.ppemY))
        range_metrics = {}   # format 5 images take their metrics from the range
        for sub in strike.indexSubTables:
            pairs.add((sub.indexFormat, sub.imageFormat))
            if hasattr(sub, "metrics"):
                range_metrics.update((n, sub.metrics) for n in sub.names)
        for code in range(FIRST, LAST + 1):
            name_ = order[glyph_id(code)]
            g = sdata.get(name_)
            if g is None:
                faults.append("strike %d: no image of %r" % (8 * s, chr(code)))
                continue
            m = g.metrics if hasattr(g, "metrics") else range_metrics.get(name_)
            if m is None:
                faults.append("strike %d: %r has no metrics" % (8 * s, chr(code)))
                continue
            bits = g.imageData
            aligned = type(g).__name__.endswith("_1")   # rows padded to bytes
            bx = getattr(m, "horiBearingX", getattr(m, "BearingX", 0))
            by = getattr(m, "horiBearingY", getattr(m, "BearingY", 0))
            stride = (m.width + 7) // 8 * 8 if aligned else m.width
            got = set()
            for y in range(m.height):
                for x in range(m.width):
                    n = y * stride + x
                    if bits[n // 8] >> (7 - n % 8) & 1:
                        got.add((x + bx, y - by))
            want = set()
            for r, row in enumerate(glyphs[code]):
                for c, v in enumerate(row):
                    if v:
                        for dy in range(s):
                            for dx in range(s):
                                want.add((c * s + dx, (r - ABOVE) * s + dy))
            if got != want:
                faults.append("strike %d: image of %r differs from its pixels" % (8 * s, chr(code)))
    if not {(2, 5), (1, 7), (3, 1)} <= pairs:
        faults.append("format pairs %s" % sorted(pairs))
    return faults


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    out = args[0] if args else "samples/gwsample.mac"
    data = make_font()
    with open(out, "wb") as f:
        f.write(data)
    if "--verify" in argv:
        faults = verify(data)
        for fault in faults:
            print("fault:", fault)
        if faults:
            return 1
        print("%s: %d bytes, verified" % (out, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
