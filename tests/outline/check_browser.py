#!/usr/bin/python3
"""--outline --woff2 files drawn by a real browser: Debian's Chromium,
headless, through chromedriver and Selenium.

Each fixture's files are served over HTTP (Chromium fetches no font from
file://) to a page that loads every .woff2 with @font-face and draws lines
of the font's glyphs at its native size, black on white, at whole-pixel
positions, with device scale factor 1, no LCD text and no subpixel
positioning. Each line's screenshot, thresholded at half, must be exactly
the line built from the file's strike (its bitmaps, read by FreeType, which
check_outline.py holds to the input's), glyph by glyph at the strike's
advances. Every .woff2 also passes check_woff2's round trip.

    check_browser.py GLYPHWAIN
fixtures: every suitcase of mkclassic.py (each family, --all-faces), Debian's
Terminus OTB normal and bold, and a bitmap-only dfont FontForge makes of
misaki's 8-pixel strike. exit 0 pass, 1 fail, 77 Chromium absent.
"""
import logging
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "classic"))
sys.path.insert(0, os.path.join(here, "..", "sink"))
sys.path.insert(0, os.path.join(here, "..", "web"))
import check_woff2  # noqa: E402
import mkclassic  # noqa: E402
import page as web_page  # noqa: E402
import ttf_read  # noqa: E402

CHROMIUM, DRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"
TERMINUS = "/usr/share/fonts/opentype/terminus"
MISAKI = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"
PER_LINE, LINES = 48, 3   # glyphs of a line, lines of a file at most
fails = []


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


def read_png(data):
    """(width, height, rows of luminance 0-255) of an 8-bit RGB or RGBA PNG,
    as Chromium's screenshots are."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("PNG of depth %d, colour type %d" % (depth, ctype))
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw, stride = zlib.decompress(idat), w * bpp
    prev, rows = bytearray(stride), []
    for y in range(h):
        at = y * (stride + 1)
        f, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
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
        rows.append([(299 * line[x * bpp] + 587 * line[x * bpp + 1] + 114 * line[x * bpp + 2])
                     // 1000 for x in range(w)])
        prev = line
    return w, h, rows


def drawable(code):
    """A character a browser draws alone with the font's own glyph and
    advance: no mark (shaping would move it), control, space or
    right-to-left letter, nothing shown as emoji by default."""
    ch = chr(code)
    cat = unicodedata.category(ch)
    if cat[0] in "MCZ" or unicodedata.bidirectional(ch) in ("R", "AL", "AN"):
        return False
    return not (0x2300 <= code <= 0x23FF or 0x2600 <= code <= 0x27BF or code >= 0x1F000)


def lines_of(glyphs):
    """Up to LINES lines of PER_LINE codes, taken evenly from the drawable
    codes that have ink, in code order."""
    codes = sorted(c for c, g in glyphs.items() if g[1] is not None and drawable(c))
    n = PER_LINE * LINES
    if len(codes) > n:
        codes = [codes[i * len(codes) // n] for i in range(n)]
    return [codes[i:i + PER_LINE] for i in range(0, len(codes), PER_LINE)]


def ink_of_bitmaps(glyphs, codes):
    """The ink of the line built from the strike: each glyph at the pen,
    the pen moved by its advance; y down from the baseline."""
    ink, pen = set(), 0
    for c in codes:
        adv, box, rows = glyphs[c]
        if box is not None:
            x0, y0 = box[0], box[1]
            for j, r in enumerate(rows):
                for i, p in enumerate(r):
                    if p == "#":
                        ink.add((pen + x0 + i, y0 + j))
        pen += adv
    return ink


def ink_of_shot(png):
    w, h, rows = read_png(png)
    return {(x, y) for y in range(h) for x in range(w) if rows[y][x] < 128}


def normal(ink):
    """ink moved so that its box starts at 0, 0: where the browser put the
    line does not matter, only what it drew."""
    if not ink:
        return ink
    x0, y0 = min(x for x, _ in ink), min(y for _, y in ink)
    return {(x - x0, y - y0) for x, y in ink}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class server:
    """python3 -m http.server over root, on a free port, for the test's life."""

    def __init__(self, root):
        self.port = free_port()
        self.p = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                                   "--directory", root, str(self.port)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("http.server did not start")

    def close(self):
        self.p.terminate()
        self.p.wait()


def browser():
    from selenium import webdriver
    o = webdriver.ChromeOptions()
    o.binary_location = CHROMIUM
    for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--force-device-scale-factor=1", "--disable-lcd-text",
              "--disable-font-subpixel-positioning"):
        o.add_argument(a)
    return webdriver.Chrome(service=web_page.driver_service(DRIVER), options=o)


def viewport(drv, height):
    """A viewport the whole page fits, so that no screenshot needs a scroll;
    device scale factor 1."""
    drv.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                        {"width": 1600, "height": height, "deviceScaleFactor": 1, "mobile": False})


def page(fonts):
    """The page of fonts [(family, file, ppem, lines)] and its height: each
    line a block of its own at a whole-pixel place, padded so that ink past
    the advances (an italic's) stays inside its screenshot."""
    css = ["html, body { margin: 0; background: #fff; color: #000; }",
           "div { position: absolute; left: 8px; white-space: pre; font-kerning: none;"
           " font-variant-ligatures: none; font-synthesis: none; font-weight: normal;"
           " font-style: normal; }"]
    body, top = [], 8
    for k, (fam, path, ppem, lines) in enumerate(fonts):
        css.append("@font-face { font-family: %s; src: url(%s) format('woff2'); }" % (fam, path))
        for i, codes in enumerate(lines):
            text = "".join("&#x%X;" % c for c in codes)
            pad = 2 * ppem
            body.append('<div id="%s_%d" style="top: %dpx; padding: %dpx; font: %dpx/%dpx %s">'
                        '%s</div>' % (fam, i, top, pad, ppem, 2 * ppem, fam, text))
            top += 6 * ppem
    return ("<!doctype html><html><head><meta charset=utf-8><style>\n%s\n</style></head>"
            "<body>\n%s\n</body></html>\n" % ("\n".join(css), "\n".join(body)), top + 8)


def draw_dir(drv, srv, root, d, label):
    """Every .woff2 of folder d (below root): round trip, then each line
    drawn against the strike's. Returns the glyphs drawn."""
    from selenium.webdriver.common.by import By
    fonts, strikes = [], {}
    names = sorted(f for f in os.listdir(d) if f.endswith(".woff2"))
    if not names:
        fail("%s: no .woff2 written" % label)
    for k, n in enumerate(names):
        woff2, ttf = os.path.join(d, n), os.path.join(d, n[:-6] + ".ttf")
        for f in check_woff2.check(woff2, ttf):
            fail("%s: %s" % (label, f))
        s = ttf_read.freetype_strikes(ttf, False)
        if len(s) != 1:
            fail("%s %s: strikes %s" % (label, n, sorted(s)))
            continue
        (ppem, glyphs), = s.items()
        fam = "f%d" % k
        strikes[fam] = (n, glyphs)
        fonts.append((fam, n, ppem, lines_of(glyphs)))   # beside the page
    html = os.path.join(d, "page.html")
    text, height = page(fonts)
    with open(html, "w", encoding="utf-8") as fh:
        fh.write(text)
    viewport(drv, height)
    drv.get("http://127.0.0.1:%d/%s" % (srv.port, os.path.relpath(html, root)))
    status = drv.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "Promise.allSettled([...document.fonts].map(f => f.load()))"
        ".then(() => done([...document.fonts].map(f => [f.family, f.status])));")
    for fam, st in status:
        if st != "loaded":
            fail("%s %s: the browser's font is %s" % (label, strikes[fam][0], st))
    drawn = 0
    for fam, path, ppem, lines in fonts:
        n, glyphs = strikes[fam]
        for i, codes in enumerate(lines):
            shot = drv.find_element(By.ID, "%s_%d" % (fam, i)).screenshot_as_png
            got, want = normal(ink_of_shot(shot)), normal(ink_of_bitmaps(glyphs, codes))
            drawn += len(codes)
            if got != want:
                xs = sorted({x for x, _ in got ^ want})
                fail("%s %s %dpx line %d: %d pixels differ from the strike's line, first at x=%d"
                     " (text %s)" % (label, n, ppem, i, len(got ^ want), xs[0],
                                     "".join(chr(c) for c in codes)))
    return drawn


def fixtures(gw, work):
    """(label, folder) of each fixture's --outline --woff2 files."""
    runs = []
    suits = mkclassic.make_all(os.path.join(work, "suits"))
    for p in suits:
        runs.append((os.path.basename(p), p, ["--all-faces"]))
    for style in ("normal", "bold"):
        runs.append(("terminus-" + style, os.path.join(TERMINUS, "terminus-%s.otb" % style), []))
    import fontforge
    f = fontforge.open(MISAKI)
    m = os.path.join(work, "misaki.dfont")
    f.generate(m, bitmap_type="sbit")
    f.close()
    runs.append(("misaki bitmap-only", m, []))
    for k, (label, inp, opts) in enumerate(runs):
        d = os.path.join(work, "out", "r%d" % k)
        os.makedirs(d)
        r = subprocess.run([gw, "--outline", "--woff2"] + opts + [inp, os.path.join(d, "o")],
                           capture_output=True, text=True, timeout=600)
        if r.returncode != 0 or r.stdout.splitlines()[-1:] != ["complete"]:
            fail("%s: status %d, %s" % (label, r.returncode, r.stdout[-300:]))
        yield label, d


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    if not os.path.exists(CHROMIUM):
        print("SKIP: %s is absent (Debian's chromium; .ci/deps installs it)" % CHROMIUM)
        return 77
    gw = sys.argv[1]
    work = tempfile.mkdtemp(prefix="browser.", dir=os.environ.get("GW_TMP"))
    drv = srv = None
    try:
        srv = server(work)
        drv = browser()
        total = 0
        for label, d in fixtures(gw, work):
            n = draw_dir(drv, srv, work, d, label)
            total += n
            print("ok %s: %d glyphs drawn" % (label, n))
    finally:
        if drv:
            drv.quit()
        if srv:
            srv.close()
        shutil.rmtree(work, ignore_errors=True)
    print("%d glyphs drawn, %d failures" % (total, len(fails)))
    return 1 if fails or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
