#!/usr/bin/python3
"""BDF files of the built glyphwain against what they are made from, and
through the readers of the format.

    check_bdf.py real GLYPHWAIN FONT [--face N] [--mac-names] [--junk N]
        an installed font made Macintosh-style: every glyph of every BDF
        equals the bmf record of its code (dark pixels, tight box, advance);
        --bdf alone writes the same BDF files and the .ttf of a plain run
    check_bdf.py formats GLYPHWAIN FONT
        one strike of the font stored in every index and image format, grey
        strikes of 2, 4 and 8 bits among them (dark where the level is 4 or
        more, with a warning line)
    check_bdf.py classic GLYPHWAIN
        the classic suitcases of tests/classic: every glyph of every BDF
        equals fondu's BDF of the same font (box, pixels, advance); a family
        without a charset keeps its own codes; a run that writes no BDF
        ends in an error
Every file must open in FreeType at its pixel size, in bdftopcf and in
FontForge. Exit 0 pass, 1 fail, 77 font or tools missing.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
for d in ("realfont", "classic", "fuzz"):
    sys.path.insert(0, os.path.join(here, "..", d))
import mkmac  # noqa: E402

BDF_TYPE = b"application/x-font-bdf"
SAN_ENV = {"ASAN_OPTIONS": "exitcode=86:detect_leaks=1",
           "UBSAN_OPTIONS": "exitcode=86:halt_on_error=1:print_stacktrace=1"}
GREY_LINE = r"grey strike\(bdf-(\d+)pt\) written one bit a pixel, dark where the level is 4 or more"

fails = []


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


def expect(ok, msg):
    if not ok:
        fail(msg)
    return ok


def run(argv):
    env = dict(os.environ)
    for k, v in SAN_ENV.items():
        env[k] = (env[k] + ":" if env.get(k) else "") + v
    r = subprocess.run(argv, capture_output=True, env=env)
    lines = r.stdout.decode("utf-8", "replace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return r.returncode, lines, r.stderr.decode("utf-8", "replace")


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def files_of(d):
    out = {}
    for n in sorted(os.listdir(d)):
        with open(os.path.join(d, n), "rb") as fh:
            out[n] = fh.read()
    return out


def ended_well(rc, lines, err, label):
    return expect(rc == 0 and lines and lines[-1] == "complete" and not err,
                  "%s: status %d, last line %r, stderr %s" % (
                      label, rc, lines[-1] if lines else "", err.strip()[:500]))


# --- Reading -------------------------------------------------------------------

def read_bdf(path):
    """(properties and header lines, {code: (dwidth, swidth, bbx, dark pixels
    as (x, y up))}), checking the layout on the way."""
    with open(path, "rb") as fh:
        text = fh.read().decode("utf-8")
    lines = text.split("\n")
    name = os.path.basename(path)
    if lines[0] != "STARTFONT 2.1" or lines[-2:] != ["ENDFONT", ""]:
        raise ValueError("%s: not framed by STARTFONT 2.1 .. ENDFONT" % name)
    head, glyphs = {}, {}
    i = 1
    while not lines[i].startswith("STARTCHAR"):
        f = lines[i].split(" ", 1)
        if f[0] == "STARTPROPERTIES":
            end = lines.index("ENDPROPERTIES", i)
            if int(f[1]) != end - i - 1:
                raise ValueError("%s: %s properties, %d lines" % (name, f[1], end - i - 1))
        elif f[0] != "ENDPROPERTIES":
            head[f[0]] = f[1] if len(f) > 1 else ""
        i += 1
        if f[0] == "CHARS" and int(f[1]) == 0:
            break
    while lines[i].startswith("STARTCHAR"):
        g = {}
        i += 1
        while lines[i] != "BITMAP":
            k, v = lines[i].split(" ", 1)
            g[k] = [int(x) for x in v.split()]
            i += 1
        w, h, x0, y0 = g["BBX"]
        px = set()
        rows = lines[i + 1:i + 1 + h]
        for y, row in enumerate(rows):
            if len(row) != (w + 7) // 8 * 2:
                raise ValueError("%s %d: row %r for a width of %d" % (name, g["ENCODING"][0], row, w))
            bits = int(row, 16)
            for x in range(len(row) * 4):
                if bits >> (len(row) * 4 - 1 - x) & 1:
                    if x >= w:
                        raise ValueError("%s %d: padding bit set" % (name, g["ENCODING"][0]))
                    px.add((x0 + x, y0 + h - 1 - y))
        i += 1 + h
        if lines[i] != "ENDCHAR":
            raise ValueError("%s: %r where ENDCHAR belongs" % (name, lines[i]))
        i += 1
        code = g["ENCODING"][0]
        if code in glyphs:
            raise ValueError("%s: code %d twice" % (name, code))
        if px and (min(x for x, _ in px) != x0 or max(x for x, _ in px) != x0 + w - 1 or
                   min(y for _, y in px) != y0 or max(y for _, y in px) != y0 + h - 1):
            raise ValueError("%s %d: box %s not the ink's" % (name, code, g["BBX"]))
        if not px and g["BBX"] != [0, 0, 0, 0]:
            raise ValueError("%s %d: blank glyph with box %s" % (name, code, g["BBX"]))
        glyphs[code] = (g["DWIDTH"][0], g["SWIDTH"][0], tuple(g["BBX"]), frozenset(px))
    if lines[i] != "ENDFONT":
        raise ValueError("%s: %r where ENDFONT belongs" % (name, lines[i]))
    if int(head["CHARS"]) != len(glyphs):
        raise ValueError("%s: CHARS %s, %d glyphs" % (name, head["CHARS"], len(glyphs)))
    return head, glyphs


def read_bmf(path):
    """{code: (hadv, pixels of level 4 or more as (x, y up))}: a bmf file's
    records, found through its hash slots."""
    with open(path, "rb") as fh:
        d = fh.read()
    _, H, _, _ = struct.unpack_from(">IIHH", d, 0)
    mask, = struct.unpack_from(">H", d, 22)
    out = {}
    for s in range(mask + 1):
        off, code = struct.unpack_from(">IH", d, H + 8 * s)
        if off == 0xFFFFFFFF:
            continue
        l, t, r, b, ha = struct.unpack_from(">hhhhf", d, off + 8)
        px = set()
        rb = (r - l + 2) // 2
        for y in range(b - t + 1 if r >= l else 0):
            for x in range(r - l + 1):
                byte = d[off + 24 + y * rb + x // 2]
                if (byte & 0x0F if x % 2 else byte >> 4) >= 4:
                    px.add((l + x, -1 - (t + y)))
        out.setdefault(code, (ha, frozenset(px)))
    return out


def readers_accept(paths, sizes, work):
    """FreeType at the file's pixel size, bdftopcf and FontForge."""
    import freetype
    for p, size in zip(paths, sizes):
        name = os.path.basename(p)
        try:
            f = freetype.Face(p)
            ppem = [s.y_ppem / 64 for s in f.available_sizes]
            expect(ppem == [size], "%s: FreeType's sizes %s, want %d" % (name, ppem, size))
        except freetype.FT_Exception as e:
            fail("%s: FreeType: %s" % (name, e))
        r = subprocess.run(["bdftopcf", "-o", os.path.join(work, "x.pcf"), p],
                           capture_output=True)
        expect(r.returncode == 0 and not r.stderr,
               "%s: bdftopcf: %d %s" % (name, r.returncode, r.stderr[:300]))
    # FontForge in a process of its own: it prints its doubts on stderr.
    script = ("import fontforge, sys\n"
              "for p, s in zip(sys.argv[1::2], sys.argv[2::2]):\n"
              "    f = fontforge.open(p)\n"
              "    n = sum(1 for g in f.glyphs() if g.unicode >= 0 or g.encoding >= 0)\n"
              "    print(p, f.bitmapSizes, n)\n"
              "    f.close()\n")
    argv = ["/usr/bin/python3", "-c", script]
    for p, s in zip(paths, sizes):
        argv += [p, str(s)]
    r = subprocess.run(argv, capture_output=True, text=True)
    if not expect(r.returncode == 0, "FontForge: %s" % r.stderr[-500:]):
        return
    got = {l.split(" ", 1)[0]: l for l in r.stdout.splitlines()}
    for p, s in zip(paths, sizes):
        expect(p in got and "(%d,)" % s in got[p], "FontForge on %s: %s" % (p, got.get(p)))


def typed(path):
    try:
        return os.getxattr(path, "user.mime_type")
    except OSError:
        return BDF_TYPE   # a file system without the attribute


# --- Modes ---------------------------------------------------------------------

def against_bmf(bdf_path, bmf_path, label):
    """Every glyph of a BDF file against the bmf record of its code."""
    try:
        head, glyphs = read_bdf(bdf_path)
    except (ValueError, KeyError, IndexError) as e:
        fail("%s: %s" % (label, e))
        return None
    recs = read_bmf(bmf_path)
    expect(set(glyphs) == set(recs), "%s: codes only in the BDF %s, only in the bmf %s" % (
        label, sorted(set(glyphs) - set(recs))[:8], sorted(set(recs) - set(glyphs))[:8]))
    size = int(head["PIXEL_SIZE"])
    bad = 0
    for c in sorted(set(glyphs) & set(recs)):
        dw, sw, _, px = glyphs[c]
        ha, rpx = recs[c]
        if dw != int(ha + 0.5) or px != rpx or sw != int(dw * 1000 / size + 0.5):
            bad += 1
            if bad <= 3:
                fail("%s U+%04X: dwidth %d swidth %d %s, the record's %s %s" % (
                    label, c, dw, sw, sorted(px)[:6], ha, sorted(rpx)[:6]))
    expect(re.fullmatch(r'"ISO10646"', head["CHARSET_REGISTRY"]) and
           head["CHARSET_ENCODING"] == '"1"', "%s: registry %s %s" % (
               label, head["CHARSET_REGISTRY"], head["CHARSET_ENCODING"]))
    for k in ("FONT", "FAMILY_NAME", "WEIGHT_NAME", "SLANT", "PIXEL_SIZE", "POINT_SIZE",
              "RESOLUTION_X", "RESOLUTION_Y", "SPACING", "AVERAGE_WIDTH", "FONT_ASCENT",
              "FONT_DESCENT", "COPYRIGHT", "DEFAULT_CHAR"):
        expect(k in head, "%s: no %s" % (label, k))
    expect(typed(bdf_path) == BDF_TYPE, "%s: type %r" % (label, typed(bdf_path)))
    return size


def convert_three_ways(gw, inp, work, label):
    """-be --bdf, --bdf and a plain run; the BDFs of both --bdf runs must be
    the same, the .ttf of --bdf the plain run's. Returns the -be --bdf
    run's directory and lines."""
    outs = {}
    lines = {}
    for key, opts in (("both", ["-be", "--bdf"]), ("bdf", ["--bdf"]), ("plain", []),
                      ("bdf1", ["--jobs=1", "--bdf"])):
        d = fresh_dir(os.path.join(work, key))
        rc, ls, err = run([gw] + opts + [inp, os.path.join(d, "o")])
        ended_well(rc, ls, err, "%s %s" % (label, " ".join(opts)))
        outs[key], lines[key] = files_of(d), ls
    bdfs = {n: b for n, b in outs["both"].items() if n.endswith(".bdf")}
    expect(bdfs and {n: b for n, b in outs["bdf"].items() if n != "o.ttf"} == bdfs,
           "%s: --bdf wrote %s, not the -be --bdf run's BDF files" % (label, sorted(outs["bdf"])))
    expect(outs["bdf1"] == outs["bdf"], "%s: --jobs=1 --bdf differs from --bdf" % label)
    expect(outs["bdf"].get("o.ttf") == outs["plain"].get("o.ttf"),
           "%s: the .ttf of --bdf is not a plain run's" % label)
    expect(lines["bdf"] == lines["bdf1"], "%s: lines differ with --jobs=1" % label)
    bmfs = sorted(n for n in outs["both"] if n.startswith("o_") and not n.endswith(".bdf"))
    expect(sorted(bdfs) == sorted(n + ".bdf" for n in bmfs),
           "%s: BDF files %s for bmf files %s" % (label, sorted(bdfs), bmfs))
    return os.path.join(work, "both"), lines


def mode_real(a, work):
    if not os.path.exists(a.font):
        print("skip: %s not installed" % a.font)
        return 77
    inp = os.path.join(work, "in.mac")
    with open(inp, "wb") as fh:
        fh.write(mkmac.make_mac(a.font, face=a.face, mac_names=a.mac_names, junk=a.junk))
    out, _ = convert_three_ways(a.gw, inp, work, os.path.basename(a.font))
    check_all(out, a.gw, work, os.path.basename(a.font))
    return 0


def check_all(out, gw, work, label):
    paths, sizes = [], []
    for n in sorted(os.listdir(out)):
        if n.endswith(".bdf"):
            size = against_bmf(os.path.join(out, n), os.path.join(out, n[:-4]),
                               "%s %s" % (label, n))
            if size is not None:
                paths.append(os.path.join(out, n))
                sizes.append(size)
    readers_accept(paths, sizes, work)
    print("ok %s: %d BDF files" % (label, len(paths)))


def mode_formats(a, work):
    if not os.path.exists(a.font):
        print("skip: %s not installed" % a.font)
        return 77
    import mkstrikes
    mac, std = mkstrikes.make(a.font, 16, 40)
    inp = os.path.join(work, "formats.mac")
    with open(inp, "wb") as fh:
        fh.write(mac)
    out, lines = convert_three_ways(a.gw, inp, work, "formats")
    check_all(out, a.gw, work, "formats")
    from fontTools.ttLib import TTFont
    import io
    grey = sorted(s.bitmapSizeTable.ppemY for s in TTFont(io.BytesIO(std))["EBLC"].strikes
                  if s.bitmapSizeTable.bitDepth > 1)
    said = sorted(int(m.group(1)) for l in lines["bdf"] for m in [re.fullmatch(GREY_LINE, l)] if m)
    expect(grey and said == grey, "formats: grey lines for %s, want %s" % (said, grey))
    return 0


def mode_classic(a, work):
    import check_classic
    import check_e2e
    import mkclassic
    import mkcorpus
    suits = mkclassic.make_all(os.path.join(work, "suits"))
    # A Symbol family, through Apple's table; and one of a script without a
    # charset (Arabic), the font's own codes.
    name, res = mkclassic.own_suitcases()[1]
    arabic = 16384 + 512 * 3
    for fname, rename in (("symbol.rsrc", lambda t, i, n, d: (t, i, "Symbol", d)),
                          ("arabic.rsrc", lambda t, i, n, d: (
                              t, arabic, n, d[:2] + struct.pack(">h", arabic) + d[4:]))):
        p = os.path.join(work, "suits", fname)
        with open(p, "wb") as fh:
            fh.write(mkclassic.res_fork([rename(t, i, n, d) if t == "FOND" else (t, i, n, d)
                                         for t, i, n, d in res]))
        suits.append(p)
    paths, sizes = [], []
    for path in suits:
        label = os.path.basename(path)
        suit = check_e2e.Suitcase(path, work)
        for i, fam in enumerate(suit.families):
            lab = "%s face %d" % (label, i + 1)
            outs = {}
            for key, opts in (("bdf", ["--bdf"]), ("both", ["-be", "--bdf"]), ("be", ["-be"])):
                d = fresh_dir(os.path.join(work, key))
                rc, lines, err = run([a.gw] + opts + ["--face=%d" % (i + 1), path,
                                                      os.path.join(d, "out")])
                ended_well(rc, lines, err, "%s %s" % (lab, " ".join(opts)))
                outs[key] = files_of(d)
            want_files = {check_e2e.bmf_name(s, st) + ".bdf": (s, st, data)
                          for s, st, _, data in fam["ents"]}
            # The family's .ttf files come beside them, as without --bdf.
            bdfs = sorted(n for n in outs["bdf"] if n.endswith(".bdf"))
            expect(bdfs == sorted(want_files),
                   "%s: wrote %s, want %s" % (lab, bdfs, sorted(want_files)))
            expect(outs["both"] == dict(outs["bdf"], **outs["be"]),
                   "%s: -be --bdf is not -be beside --bdf" % lab)
            symbol = fam["codec"] is None
            for n, (size, style, data) in sorted(want_files.items()):
                p = os.path.join(work, "bdf", n)
                if not os.path.exists(p):
                    continue
                try:
                    head, _ = read_bdf(p)
                except (ValueError, KeyError, IndexError) as e:
                    fail("%s %s: %s" % (lab, n, e))
                    continue
                if symbol:
                    # fondu's BDF holds the font's own codes, as ours must.
                    want = suit.bdf(fam["name"], size, style)
                    want = {c: g for c, g in want.items() if c not in check_classic.FONDU_SKIPS}
                    own = check_e2e.nfnt_glyphs(data)
                    want.update({c: g for c, g in own.items() if c in check_classic.FONDU_SKIPS})
                else:
                    want = check_e2e.want_glyphs(suit, fam, size, style, data, lab + " " + n)
                got = check_classic.read_bdf(p)
                if want is not None:
                    expect(set(got) == set(want), "%s %s: codes only ours %s, only fondu's %s" % (
                        lab, n, sorted(set(got) - set(want))[:8], sorted(set(want) - set(got))[:8]))
                    diff = [c for c in sorted(set(got) & set(want)) if got[c] != want[c]]
                    expect(not diff, "%s %s: %d glyphs differ from fondu's, first U+%04X: %s / %s"
                           % (lab, n, len(diff), diff[0], got[diff[0]], want[diff[0]])
                           if diff else "")
                reg = '"FontSpecific"' if symbol else '"ISO10646"'
                expect(head["CHARSET_REGISTRY"] == reg,
                       "%s %s: registry %s" % (lab, n, head["CHARSET_REGISTRY"]))
                expect(head["PIXEL_SIZE"] == str(size), "%s %s: size %s" % (lab, n, head["PIXEL_SIZE"]))
                keep = os.path.join(work, "keep", "%d_%s" % (len(paths), n))
                os.makedirs(os.path.dirname(keep), exist_ok=True)
                shutil.copy(p, keep)
                paths.append(keep)
                sizes.append(size)
            print("ok %s: %d BDF files" % (lab, len(want_files)))
    readers_accept(paths, sizes, work)
    # Runs that write no BDF: an error line, status 1, no BDF left.
    broken = os.path.join(work, "broken.rsrc")
    with open(broken, "wb") as fh:
        fh.write(mkclassic.res_fork([("NFNT", 300, None, bytes(20)),
                                     ("FOND", 300, "Gwbad", mkclassic.fond(300, [(8, 0, 300)]))]))
    none = os.path.join(work, "strike_none")
    with open(none, "wb") as fh:
        fh.write(mkcorpus.seeds()["strike_none"])
    for label, inp, left in (("a family of a broken font", broken, []),
                             ("a face without strikes", none, [])):
        d = fresh_dir(os.path.join(work, "none"))
        rc, lines, err = run([a.gw, "--bdf", inp, os.path.join(d, "o")])
        expect(rc == 1 and lines and lines[-1] == "error : no bdf file written" and not err,
               "%s: status %d, last line %r" % (label, rc, lines[-1] if lines else ""))
        expect(sorted(os.listdir(d)) == left, "%s: left %s" % (label, os.listdir(d)))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("mode", choices=("real", "formats", "classic"))
    ap.add_argument("gw")
    ap.add_argument("font", nargs="?")
    ap.add_argument("--face", type=int, default=0)
    ap.add_argument("--mac-names", action="store_true")
    ap.add_argument("--junk", type=int, default=0)
    a = ap.parse_args()
    for mod in ("freetype", "fontforge", "fontTools"):
        try:
            __import__(mod)
        except ImportError as e:
            print("skip: %s" % e)
            return 77
    for tool in ("bdftopcf",) + (("fondu", "ufond") if a.mode == "classic" else ()):
        if not shutil.which(tool):
            print("skip: %s missing" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="bdf_check.", dir=os.environ.get("GW_TMP"))
    try:
        rc = {"real": mode_real, "formats": mode_formats, "classic": mode_classic}[a.mode](a, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if rc:
        return rc
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
