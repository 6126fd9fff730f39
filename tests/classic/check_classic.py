#!/usr/bin/python3
"""Checks the classic bitmap-font readers against independent tools.

The suitcases of mkclassic.py (Terminus through fondu's ufond, and our own
writer's) are taken apart with fontTools' resource reader. For every font a
FOND lists, fondu extracts a BDF from a suitcase of that font and a FOND of
it alone, and classic_dump prints our glyph records: every glyph must agree
in its code, its ink box and pixels, and its advance rounded to whole pixels.
Each FOND is held against showfond, and the code-to-Unicode tables against
Python's own Mac codecs.

    check_classic.py CLASSIC_DUMP      exit 0 pass, 1 fail, 77 tools missing
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkclassic  # noqa: E402

fails = []
FONDU_SKIPS = {0, 9, 13}


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


# Perl's Encode holds Apple's Symbol and Dingbats tables of the 1990s; the
# Symbol table's later revision (c02, 2005) moved 0xBD and 0xE0, and gives
# the sans-serif 0xE2-0xE4 as a character and a variant tag: no one
# character. Control codes stand for themselves, as in Mac Roman.
PICT = {"symbol": ("MacSymbol", {0xBD: 0x23D0, 0xE0: 0x25CA, 0xE2: None, 0xE3: None,
                                 0xE4: None}),
        "dingbats": ("MacDingbats", {})}
_pict = {}


def pict_table(codec):
    """{code: Unicode or None} of "symbol" or "dingbats"."""
    if codec not in _pict:
        name, later = PICT[codec]
        r = subprocess.run(["perl", "-MEncode", "-e",
                            'for (0..255) { printf "%%d %%d\\n", $_, '
                            'ord(Encode::decode("%s", chr($_), Encode::FB_DEFAULT)) }' % name],
                           capture_output=True, text=True, check=True)
        t = {}
        for line in r.stdout.split("\n"):
            if line:
                c, u = (int(v) for v in line.split())
                t[c] = None if u == 0xFFFD else u
        for c in list(range(0x20)) + [0x7F]:
            t[c] = c
        t.update(later)
        _pict[codec] = t
    return _pict[codec]


def codec_uni(code, codec):
    """A code's character in a family's codec, None when it has none."""
    if codec in PICT:
        return pict_table(codec)[code]
    try:
        return ord(bytes([code]).decode(codec))
    except UnicodeDecodeError:
        return None


# The symbols Chicago and the other Roman system fonts draw at control
# codes, where they hold ink; 0x14, the Apple logo, where 0xF0 is empty.
CONTROL_SYMBOLS = {0x11: 0x2318, 0x12: 0x2713, 0x13: 0x25C6}
APPLE_LOGO = 0xF8FF


def font_unis(glyphs, codec, base=None):
    """{code: Unicode} of one font's glyphs {code: (adv, box, rows)}: the
    codec's map (base(code, codec) when given), and in a Roman family the
    control-code symbols."""
    base = base or codec_uni
    out = {c: base(c, codec) for c in glyphs}
    if codec == "mac_roman":
        for c, u in CONTROL_SYMBOLS.items():
            if c in glyphs and glyphs[c][1] is not None:
                out[c] = u
        if 0x14 in glyphs and 0xF0 not in glyphs:
            out[0x14] = APPLE_LOGO
    return out


def by_unicode(glyphs, codec, base=None):
    """The glyphs {code: g} as {Unicode: g}: the lower code keeps a
    character two codes give, as the converter does."""
    unis = font_unis(glyphs, codec, base)
    out = {}
    for c in sorted(glyphs):
        if unis[c] is not None:
            out.setdefault(unis[c], glyphs[c])
    return out


def ink_box(rows, left0, top0):
    """rows of '#'/'.' whose top-left pixel is at (left0, top0) -> (box, rows cut to ink)."""
    ys = [y for y, r in enumerate(rows) if "#" in r]
    if not ys:
        return None, []
    xs = [x for r in rows for x, p in enumerate(r) if p == "#"]
    x0, x1, y0, y1 = min(xs), max(xs), ys[0], ys[-1]
    cut = [r[x0:x1 + 1] for r in rows[y0:y1 + 1]]
    return (left0 + x0, top0 + y0, left0 + x1, top0 + y1), cut


def read_bdf(path):
    """{code: (advance, box or None, rows)}; y grows downward from the
    baseline, the row just above it being y = -1."""
    glyphs = {}
    with open(path, encoding="latin-1") as fh:
        lines = fh.read().split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("STARTCHAR"):
            i += 1
            continue
        code = adv = None
        bbx = None
        rows = []
        i += 1
        while not lines[i].startswith("ENDCHAR"):
            f = lines[i].split()
            if f and f[0] == "ENCODING":
                code = int(f[1])
            elif f and f[0] == "DWIDTH":
                adv = int(f[1])
            elif f and f[0] == "BBX":
                bbx = [int(v) for v in f[1:5]]
            elif f and f[0] == "BITMAP":
                i += 1
                while not lines[i].startswith("ENDCHAR"):
                    bits = bin(int(lines[i], 16))[2:].zfill(4 * len(lines[i].strip()))
                    rows.append("".join("#" if b == "1" else "." for b in bits[:bbx[0]]))
                    i += 1
                break
            i += 1
        w, h, xoff, yoff = bbx
        box, cut = ink_box(rows, xoff, -yoff - h)
        glyphs[code] = (adv, box, cut)
        i += 1
    return glyphs


def read_dump(text):
    glyphs = {}
    cur = None
    for line in text.split("\n"):
        f = line.split()
        if not f:
            continue
        if f[0] == "glyph":
            code, adv = int(f[1]), float(f[3])
            box = tuple(int(v) for v in f[7:11])
            cur = []
            glyphs[code] = (adv, box, cur)
        elif f[0] in ("font", "unread"):
            continue
        else:
            cur.append(line)
    out = {}
    for code, (adv, box, rows) in glyphs.items():
        out[code] = (adv, None if box[2] < box[0] else box, rows)
    return out


def ascii_only(name):
    return "".join(ch for ch in name if ord(ch) < 0x80)


def check_font(dump, label, fond_name, fond_id, size, style, rtype, rid, data, work):
    path = os.path.join(work, "res.bin")
    with open(path, "wb") as fh:
        fh.write(data)
    r = subprocess.run([dump, "nfnt", path, str(rid)], capture_output=True, text=True)
    if r.returncode != 0 or r.stderr:
        fail("%s: classic_dump exit %d: %s" % (label, r.returncode, r.stderr.strip()))
        return 0
    ours = read_dump(r.stdout)

    # fondu on a suitcase of this font alone, with a FOND of it alone.
    d = tempfile.mkdtemp(dir=work)
    suit = os.path.join(d, "one.rsrc")
    with open(suit, "wb") as fh:
        fh.write(mkclassic.res_fork([(rtype, rid, None, data),
                                     ("FOND", fond_id, fond_name,
                                      mkclassic.fond(fond_id, [(size, style, rid)]))]))
    subprocess.run(["fondu", "one.rsrc"], cwd=d, capture_output=True)
    bdfs = [n for n in os.listdir(d) if n.endswith(".bdf")]
    if len(bdfs) != 1:
        fail("%s: fondu wrote %s" % (label, bdfs))
        return 0
    theirs = read_bdf(os.path.join(d, bdfs[0]))
    shutil.rmtree(d)

    # fondu leaves out NUL, tab and return whatever the font has there.
    ours_cmp = {c: g for c, g in ours.items() if c not in FONDU_SKIPS}
    if set(ours_cmp) != set(theirs):
        fail("%s: codes only ours %s, only fondu's %s" % (
            label, sorted(set(ours_cmp) - set(theirs)), sorted(set(theirs) - set(ours_cmp))))
    bad = 0
    for code in sorted(set(ours) & set(theirs)):
        oa, ob, orows = ours[code]
        ta, tb, trows = theirs[code]
        if int(oa) != ta or ob != tb or orows != trows:
            bad += 1
            if bad <= 5:
                fail("%s code %d: ours adv %s box %s %s, fondu's adv %s box %s %s" % (
                    label, code, oa, ob, orows, ta, tb, trows))
    if bad > 5:
        fail("%s: %d glyphs differ" % (label, bad))
    return len(ours), bdfs[0]


def check_fond(dump, label, name, rid, data, work):
    """Our reading of a FOND against showfond's; returns our entries."""
    path = os.path.join(work, "fond.bin")
    with open(path, "wb") as fh:
        fh.write(data)
    # The name as the resource holds it, in Mac Roman.
    r = subprocess.run([dump, "fond", path, os.fsdecode(name.encode("mac_roman"))],
                       capture_output=True, text=True)
    if r.returncode != 0 or r.stderr:
        fail("%s: classic_dump fond: %s" % (label, r.stderr.strip()))
        return None, []
    ours = r.stdout
    suit = os.path.join(work, "fond.rsrc")
    with open(suit, "wb") as fh:
        fh.write(mkclassic.res_fork([("FOND", rid, name, data)]))
    s = subprocess.run(["showfond", suit], capture_output=True).stdout.decode("latin-1")
    famid = re.search(r"famid = (-?\d+)", s)
    # showfond prints the style in hexadecimal.
    their_ents = [(int(a), int(b, 16), int(c))
                  for a, b, c in re.findall(r"size=(\d+) style=([0-9a-fA-F]+) id=(-?\d+)", s)]
    our_ents = re.findall(r"^font (\d+) (\d+) (-?\d+) ([^|]*)\|(.*)$", ours, re.M)
    fam_id = int(re.search(r"^fam_id (-?\d+)", ours, re.M).group(1))
    if not famid or int(famid.group(1)) != fam_id:
        fail("%s: family id ours %d, showfond's %s" % (label, fam_id, famid and famid.group(1)))
    if [tuple(int(v) for v in e[:3]) for e in our_ents] != their_ents:
        fail("%s: entries ours %s, showfond's %s" % (label, our_ents, their_ents))
    return ours, our_ents


def check_maps(dump):
    # Our tables against Python's: Mac Roman is Apple's in both. Known and
    # accepted: glibc's Mac Cyrillic has the currency sign at 0xFF, where
    # Python (after Apple's later table) has the euro sign.
    known = {(7, 0xFF): (0xA4, 0x20AC)}
    for enc, codec in ((0, "mac_roman"), (7, "mac_cyrillic"), (29, "mac_latin2")):
        r = subprocess.run([dump, "map", str(enc)], capture_output=True, text=True)
        got = dict(tuple(int(v) for v in l.split()) for l in r.stdout.split("\n") if l)
        for c in range(256):
            want = ord(bytes([c]).decode(codec))
            if (enc, c) in known and (got[c], want) == known[(enc, c)]:
                continue
            if got[c] != want:
                fail("map %d code 0x%02X: ours U+%04X, %s U+%04X" % (enc, c, got[c], codec, want))
    # Symbol and Zapf Dingbats (33 and 34) against Perl's tables.
    for enc, codec in ((33, "symbol"), (34, "dingbats")):
        r = subprocess.run([dump, "map", str(enc)], capture_output=True, text=True)
        got = dict(tuple(int(v) for v in l.split()) for l in r.stdout.split("\n") if l)
        for c in range(256):
            want = pict_table(codec)[c]
            if got[c] != (-1 if want is None else want):
                fail("map %d code 0x%02X: ours %d, %s %s" % (enc, c, got[c], codec, want))


def main():
    dump = sys.argv[1]
    try:
        import fontforge  # noqa: F401
        from fontTools.misc.macRes import ResourceReader
    except ImportError as e:
        print("skip: %s" % e)
        return 77
    for tool in ("fondu", "ufond", "showfond"):
        if not shutil.which(tool):
            print("skip: %s missing" % tool)
            return 77
    if not os.path.isdir(mkclassic.TERMINUS):
        print("skip: %s missing" % mkclassic.TERMINUS)
        return 77
    work = tempfile.mkdtemp(prefix="classic.", dir=os.environ.get("GW_TMP"))
    try:
        check_maps(dump)
        suits = mkclassic.make_all(os.path.join(work, "suits"))
        if len(suits) < 2:
            fail("made only %s" % suits)
        for suit in suits:
            rr = ResourceReader(suit)
            fonts = {}
            for rtype in ("NFNT", "FONT"):
                if rtype in rr.types:
                    for res in rr[rtype]:
                        fonts.setdefault(res.id, (rtype, res.data))
            seen = set()
            for res in rr["FOND"]:
                label = "%s FOND %s" % (os.path.basename(suit), res.name)
                ours, ents = check_fond(dump, label, res.name, res.id, res.data, work)
                fam = re.search(r"^family (.*)$", ours or "", re.M)
                for size, style, rid, style_name, path in ents:
                    size, style, rid = int(size), int(style), int(rid)
                    lab = "%s size %d style %d (%s)" % (label, size, style, rid)
                    if rid not in fonts:
                        fail("%s: no NFNT/FONT %d" % (lab, rid))
                        continue
                    rtype, data = fonts[rid]
                    seen.add(rid)
                    got = check_font(dump, lab, res.name, res.id, size, style, rtype, rid, data,
                                     work)
                    if not got:
                        continue
                    n, bdf = got
                    # fondu names its file by family (its ASCII letters),
                    # style words and size, as our strike files are named.
                    suffix = path[len("out_%d" % size) + 1:]
                    want = "%s%s-%d.bdf" % (ascii_only(fam.group(1)), suffix, size)
                    if bdf != want:
                        fail("%s: fondu's file %s, from our names %s" % (lab, bdf, want))
                    print("ok %s %s: %d glyphs, %s" % (lab, rtype, n, style_name))
            if set(fonts) - seen:
                fail("%s: fonts no FOND lists: %s" % (suit, sorted(set(fonts) - seen)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
