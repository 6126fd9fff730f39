#!/usr/bin/python3
"""A real client draws the classic .ttf files: Pango under a fontconfig
setup that holds only the new file, Debian's rule that rejects bitmap fonts
and the rule the README gives to accept the family.

The Terminus suitcase (made by ufond) is converted with -be; each strike is
drawn with pango-view, hinting and antialiasing off, and the ink of the
picture must equal that of bmfview's line of the same text from the bmf
file of that size. Terminus is monospaced and its advances scale with the
size, so Pango's spacing (by hmtx, from the largest size) is the strike's
own.

    check_pango.py GLYPHWAIN BMFVIEW [--png DIR]
      exit 0 pass, 1 fail, 77 tools missing. --png keeps the pictures.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import mkclassic  # noqa: E402

TEXT = "The quick brown fox 0123"
NO_BITMAPS = "/usr/share/fontconfig/conf.avail/70-no-bitmaps.conf"
# The README's rule, for the family.
RULE = """  <selectfont>
    <acceptfont>
      <pattern><patelt name="family"><string>%s</string></patelt></pattern>
    </acceptfont>
  </selectfont>
"""
fails = []


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


def png_ink(path):
    """The set of (x, y) of dark pixels of an 8-bit grey, RGB or RGBA PNG,
    moved so that the ink's box starts at 0, 0."""
    with open(path, "rb") as fh:
        d = fh.read()
    pos, idat, hdr = 8, b"", None
    while pos < len(d):
        n, kind = struct.unpack_from(">I4s", d, pos)
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            hdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, ctype = hdr[:4]
    if depth != 8 or ctype not in (0, 2, 6):
        raise ValueError("%s: PNG depth %d colour type %d" % (path, depth, ctype))
    bpp = {0: 1, 2: 3, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    ink = set()
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        for x in range(w):
            px = line[x * bpp:x * bpp + min(bpp, 3)]
            if sum(px) < 128 * len(px):
                ink.add((x, y))
    if not ink:
        return ink
    x0 = min(x for x, _ in ink)
    y0 = min(y for _, y in ink)
    return {(x - x0, y - y0) for x, y in ink}


def fc_setup(work, ttf, family):
    fonts = os.path.join(work, "fonts")
    os.makedirs(fonts)
    shutil.copy(ttf, fonts)
    conf = os.path.join(work, "fonts.conf")
    with open(conf, "w") as fh:
        fh.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                 "<fontconfig>\n  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n"
                 '  <include ignore_missing="no">%s</include>\n%s</fontconfig>\n'
                 % (fonts, os.path.join(work, "cache"), NO_BITMAPS, RULE % family))
    env = dict(os.environ, FONTCONFIG_FILE=conf)
    env.pop("FONTCONFIG_PATH", None)
    return env


def against_bmfview(env, font, text, bmf, bmfview, png, line):
    """Pango draws text in font (into png) and bmfview the same text from the
    bitmap-font file bmf (into line): (None, the ink) when their ink is the
    same, else (what differs, None)."""
    r = subprocess.run(["pango-view", "-q", "--font=" + font, "--hinting=none",
                        "--antialias=none", "--hint-metrics=off", "--dpi=72",
                        "--text=" + text, "-o", png], env=env, capture_output=True)
    if r.returncode != 0 or not os.path.exists(png):
        return "pango-view %s: status %d %s" % (font, r.returncode, r.stderr[-300:]), None
    r = subprocess.run([bmfview, "-q", "--scale=1", "--text=" + text, "--line=" + line, bmf],
                       capture_output=True)
    if r.returncode != 0:
        return "bmfview --line %s: status %d" % (bmf, r.returncode), None
    got, want = png_ink(png), png_ink(line)
    if not want or got != want:
        return ("%s: Pango's ink (%d pixels) differs from bmfview's (%d): %d apart"
                % (font, len(got), len(want), len(got ^ want))), None
    return None, got


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("gw")
    ap.add_argument("bmfview")
    ap.add_argument("--png")
    a = ap.parse_args()
    for tool in ("pango-view", "fc-list", "ufond"):
        if not shutil.which(tool):
            print("skip: %s missing" % tool)
            return 77
    if not os.path.exists(NO_BITMAPS) or not os.path.isdir(mkclassic.TERMINUS):
        print("skip: %s or %s missing" % (NO_BITMAPS, mkclassic.TERMINUS))
        return 77
    try:
        import fontforge  # noqa: F401  (makes the Terminus BDFs)
    except ImportError as e:
        print("skip: %s" % e)
        return 77
    work = tempfile.mkdtemp(prefix="classic_pango.", dir=os.environ.get("GW_TMP"))
    try:
        suit = [p for p in mkclassic.make_all(os.path.join(work, "suits")) if "Terminus" in p][0]
        out = os.path.join(work, "out")
        os.makedirs(out)
        r = subprocess.run([a.gw, "-be", suit, os.path.join(out, "t")], capture_output=True)
        if r.returncode != 0:
            fail("glyphwain -be: status %d %s" % (r.returncode, r.stderr[-500:]))
            return 1
        sizes = {}
        for n in os.listdir(out):
            if not n.endswith(".ttf"):
                parts = n.split("_")
                sizes.setdefault(parts[2] if len(parts) > 2 else "", []).append(int(parts[1]))
        pics = a.png or work
        os.makedirs(pics, exist_ok=True)
        for words, ss in sorted(sizes.items()):
            ttf = os.path.join(out, "t" + ("_" + words if words else "") + ".ttf")
            env = fc_setup(os.path.join(work, "fc_" + (words or "plain")), ttf, "Terminus")
            r = subprocess.run(["fc-list", ":", "family", "style", "pixelsize"], env=env,
                               capture_output=True, text=True)
            want_style = words.replace("BoldItalic", "Bold Italic") or "Regular"
            if "style=%s" % want_style not in r.stdout.replace(":style=", "style="):
                fail("%s: fontconfig lists %r" % (ttf, r.stdout))
            for size in sorted(ss):
                tag = "%d%s" % (size, "_" + words if words else "")
                png = os.path.join(pics, "pango_%s.png" % tag)
                line = os.path.join(pics, "bmfview_%s.png" % tag)
                font = "Terminus %s %dpx" % (words, size)
                err, got = against_bmfview(env, font, TEXT, os.path.join(out, "t_%s" % tag),
                                           a.bmfview, png, line)
                if err:
                    fail(err)
                else:
                    print("ok %s: %d pixels of ink, as bmfview draws them" % (font, len(got)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
