#!/usr/bin/python3
"""--woff2's files read back by independent tools, each against the .ttf
beside it.

fontTools (with brotli) opens the .woff2, and decompressed it gives the
.ttf's table tags; glyf and loca equal once decompiled (the compressor
rebuilds their bytes: each glyph's points, contours, instructions and
components, and which glyphs are empty); every other table byte for byte,
but for the two fields of head the compressor always sets: bit 11 of
flags (the font went through a lossless transform) and
checkSumAdjustment, which the decompressed file must then satisfy.
ots-sanitize gives the .woff2 the verdict it gives the .ttf (it accepts
every .ttf with outlines the fixed inputs give, golden/ots_all.py, and
refuses by design a bitmap-only face and a glyf of no bytes), but where
the .woff2 itself is what it refuses, for one of the reasons of REFUSED.
A glyf of no bytes (Terminus OTB's) fontTools 4.38 does not rebuild: the
other tables are then read one by one, and the .woff2's directory must give
glyf and loca the .ttf's lengths.

    check_woff2.py GLYPHWAIN
runs every fixed input of the golden fingerprints with --woff2, plain,
with -be --all-tables, and with --outline --all-faces (the large CJK fonts,
whose compression takes half a minute each, plain only), and checks every
.woff2 the runs write. exit 0 pass, 1 fail, 77 tools missing.
"""
import concurrent.futures
import io
import logging
import os
import shutil
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "golden"))

# Why OTS refuses a .woff2 whose .ttf it accepts: (its message, when it
# applies to the pair).
REFUSED = [
    # The library rebuilds glyf from its glyphs: a glyf of padding alone
    # (the fuzz seeds' 4 zero bytes, every glyph empty) comes back empty.
    ("glyf: zero-length table", lambda t: t["glyf_len"] > 0 and t["glyphs_empty"]),
    # Its guard against decompression bombs, past a ratio of 100 (a fuzz
    # input of one strike image repeated).
    ("Implausible compression ratio", lambda t: t["ratio"] > 100),
]
HEAD_FLAGS, HEAD_ADJ = 16, 8
WOFF2_BIT = 1 << 11
MODES = [[], ["-be", "--all-tables"], ["--outline", "--all-faces"]]
LARGE = 2 << 20   # inputs past this are run plain only


def glyph_key(glyf, name):
    """A glyph as its decompiled parts, not its bytes."""
    g = glyf[name]
    if g.numberOfContours == 0:
        return ("empty",)
    box = (g.xMin, g.yMin, g.xMax, g.yMax)
    prog = g.program.getBytecode() if hasattr(g, "program") else b""
    if g.isComposite():
        comps = [(c.glyphName, c.x, c.y, c.flags & ~0x0020, getattr(c, "transform", None))
                 for c in g.components]
        return ("composite", box, comps, prog)
    coords, ends, flags = g.getCoordinates(glyf)
    return ("simple", box, list(coords), list(ends), [f & 1 for f in flags], prog)


def sfnt_sum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def ots_ok(path):
    r = subprocess.run(["ots-sanitize", path, os.devnull], capture_output=True, text=True)
    return r.returncode == 0, (r.stdout + r.stderr).strip().replace("\n", " / ")[-200:]


def check(woff2, ttf):
    """The faults of woff2 against the ttf it was made of; none: []."""
    from fontTools.ttLib import TTFont, woff2 as w2
    faults = []
    label = os.path.basename(woff2)
    a = TTFont(ttf)
    tags = sorted(a.reader.keys())
    glyf_len = len(a.reader["glyf"]) if "glyf" in tags else 0
    try:
        w = TTFont(woff2)
        if w.flavor != "woff2":
            faults.append("%s: fontTools does not read it as WOFF2" % label)
        if glyf_len == 0 and "glyf" in tags:
            got = {t: (w.reader[t] if t not in ("glyf", "loca") else None) for t in w.reader.keys()}
            for t in ("glyf", "loca"):
                if t in w.reader.tables and w.reader.tables[t].origLength != len(a.reader[t]):
                    faults.append("%s: %s of %d bytes, the .ttf's %d" % (
                        label, t, w.reader.tables[t].origLength, len(a.reader[t])))
            back = None
        else:
            buf = io.BytesIO()
            w2.decompress(woff2, buf)
            back = buf.getvalue()
            b = TTFont(io.BytesIO(back))
            got = {t: b.reader[t] for t in b.reader.keys()}
    except Exception as e:   # any failure to read is the fault reported
        return ["%s: fontTools: %s" % (label, e)]
    if sorted(got) != tags:
        return faults + ["%s: tables %s, the .ttf's %s" % (label, sorted(got), tags)]
    for t in tags:
        x, y = a.reader[t], got[t]
        if y is None or (t in ("glyf", "loca") and glyf_len > 0):
            continue
        if t == "head" and len(x) == len(y) >= HEAD_FLAGS + 2:
            fx, fy = struct.unpack_from(">H", x, HEAD_FLAGS)[0], struct.unpack_from(">H", y, HEAD_FLAGS)[0]
            if fy != fx | WOFF2_BIT:
                faults.append("%s: head flags %#x, the .ttf's %#x" % (label, fy, fx))
            cut = lambda h: h[:HEAD_ADJ] + h[HEAD_ADJ + 4:HEAD_FLAGS] + h[HEAD_FLAGS + 2:]
            x, y = cut(x), cut(y)
        if x != y:
            faults.append("%s: table %s differs (%d bytes, the .ttf's %d)" % (label, t, len(y), len(x)))
    if back is not None and "head" in tags and sfnt_sum(back) != 0xB1B0AFBA:
        faults.append("%s: the decompressed file does not sum to 0xB1B0AFBA" % label)
    glyphs_empty = False
    if glyf_len > 0:
        order = a.getGlyphOrder()
        ga = a["glyf"]
        glyphs_empty = all(ga[n].numberOfContours == 0 for n in order)
        if b.getGlyphOrder() != order:
            faults.append("%s: glyph order differs" % label)
        else:
            gb = b["glyf"]
            off = [n for n in order if glyph_key(ga, n) != glyph_key(gb, n)]
            if off:
                faults.append("%s: %d glyphs differ, first %s" % (label, len(off), off[0]))
            # Each glyph was cut out through loca: what is left is its length.
            la, lb = a["loca"].locations, b["loca"].locations
            if len(la) != len(lb):
                faults.append("%s: loca of %d entries, the .ttf's %d" % (label, len(lb), len(la)))
    (ok_w, why_w), (ok_t, why_t) = ots_ok(woff2), ots_ok(ttf)
    pair = {"glyf_len": glyf_len, "glyphs_empty": glyphs_empty,
            "ratio": os.path.getsize(ttf) / os.path.getsize(woff2)}
    excused = ok_t and not ok_w and any(msg in why_w and applies(pair) for msg, applies in REFUSED)
    if ok_w != ok_t and not excused:
        faults.append("%s: ots-sanitize %s it, %s the .ttf (%s)" % (
            label, "accepts" if ok_w else "refuses", "accepts" if ok_t else "refuses",
            why_t if ok_w else why_w))
    return faults


def check_dir(d):
    """Every .woff2 in d against its .ttf, and a .woff2 for every .ttf:
    (files checked, faults)."""
    files = sorted(os.listdir(d))
    faults, n = [], 0
    for f in files:
        if f.endswith(".ttf") and f[:-4] + ".woff2" not in files:
            faults.append("%s: no .woff2 beside it" % f)
        if f.endswith(".woff2"):
            ttf = os.path.join(d, f[:-6] + ".ttf")
            if not os.path.exists(ttf):
                faults.append("%s: no .ttf beside it" % f)
                continue
            faults += check(os.path.join(d, f), ttf)
            n += 1
    return n, faults


def run_one(gw, name, path, opts, work):
    out = tempfile.mkdtemp(dir=work)
    argv = [gw, "--woff2"] + opts + [path, os.path.join(out, "o")]
    r = subprocess.run(argv, capture_output=True, text=True)
    n, faults = check_dir(out)
    shutil.rmtree(out)
    what = "%s %s" % (name, " ".join(opts) or "plain")
    return what, r.returncode, n, ["%s: %s" % (what, f) for f in faults]


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    try:
        import brotli  # noqa: F401
        import fontTools  # noqa: F401
    except ImportError as e:
        print("SKIP: %s" % e)
        return 77
    if not shutil.which("ots-sanitize"):
        print("SKIP: ots-sanitize not installed")
        return 77
    import outhash
    gw = sys.argv[1]
    faults, files = [], 0
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        jobs = []
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            for name, path in outhash.inputs(work):
                modes = MODES[:1] if os.path.getsize(path) > LARGE else MODES
                jobs += [pool.submit(run_one, gw, name, path, m, work) for m in modes]
            for j in jobs:
                what, status, n, f = j.result()
                files += n
                faults += f
                print("%s: status %d, %d .woff2 checked%s" % (what, status, n,
                                                              ", FAIL" if f else ""))
    for f in faults:
        print("FAIL " + f)
    print("%d .woff2 files, %d faults" % (files, len(faults)))
    return 1 if faults or files == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
