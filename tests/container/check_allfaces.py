#!/usr/bin/python3
"""--all-faces on a four-face dfont, a TTC, a suitcase of sfnt and classic
faces, one with bitmaps beside faces without, and one holding an OTTO face:
every face's outputs and lines are those of the same face run alone with
--face=N, byte for byte once renamed outputname-<face name>, and the run
ends as its faces did. Then a suitcase in a zip as macOS makes it (the data
file empty, its fork in __MACOSX/.../._name), unzipped, converts from the
empty file, run from the top of the tree and from elsewhere.

usage: check_allfaces.py GLYPHWAIN
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "realfont"))
sys.path.insert(0, os.path.join(here, "..", "classic"))
import mkclassic  # noqa: E402
import mkcont  # noqa: E402
import mkmac  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans"
MISAKI = "/usr/share/fonts/truetype/misaki/misaki_"
bad = []


def fail(msg):
    bad.append(msg)
    print("FAIL:", msg)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def outputs(gw, args, cwd, outdir):
    """Status, stdout lines and {name: sha256} of a run writing outdir/o."""
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    r = subprocess.run([gw] + args + [os.path.join(outdir, "o")], cwd=cwd,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    files = {f: hashlib.sha256(read(os.path.join(outdir, f))).hexdigest()
             for f in sorted(os.listdir(outdir))}
    return r.returncode, r.stdout.decode("utf-8", "replace").splitlines(), files


def check_all(gw, path, work, what, names=None):
    """--all-faces against --face=N for every face, plain and with -be;
    returns the failed faces' count of each mode."""
    r = subprocess.run([gw, "--list", path], stdout=subprocess.PIPE)
    count = len(r.stdout.splitlines())
    failed = []
    for mode in ([], ["-be"]):
        tag = "%s %s" % (what, " ".join(mode) or "plain")
        st, lines, files = outputs(gw, ["--all-faces"] + mode + [path], work, os.path.join(work, "all"))
        heads = [i for i, l in enumerate(lines) if re.match(r"face \d+: ", l)]
        got = [lines[i].split(": ", 1)[1] for i in heads]
        if len(heads) != count or (names is not None and got != names):
            fail("%s: face lines %r, %d faces listed" % (tag, got, count))
            continue
        want, n_bad = {}, 0
        for k in range(count):
            st1, lines1, files1 = outputs(gw, ["--face=%d" % (k + 1)] + mode + [path], work,
                                          os.path.join(work, "one"))
            seg = lines[heads[k] + 1:heads[k + 1] if k + 1 < count else len(lines) - 1]
            # A face alone ends "complete" or with its error line, which --all-faces keeps.
            if seg != (lines1[:-1] if st1 == 0 else lines1):
                fail("%s face %d: lines %r / %r" % (tag, k + 1, seg[-2:], lines1[-2:]))
            n_bad += st1 != 0
            for f, h in files1.items():
                want["o-" + got[k] + f[1:]] = h
        if files != want:
            fail("%s: files %s / %s" % (tag, sorted(files), sorted(want)))
        last = "complete" if n_bad == 0 else "error : %d of %d faces failed" % (n_bad, count)
        if lines[-1:] != [last] or st != (1 if n_bad else 0):
            fail("%s: ends %r status %d, not %r" % (tag, lines[-1:], st, last))
        print("%s: %d faces, %d failed" % (tag, count, n_bad))
        failed.append(n_bad)
    return failed


def as_true(path):
    return mkcont.as_true(read(path))


def dfont4():
    """The four styles of DejaVu Sans, Mac TrueType, in a dfont."""
    styles = [("", 0), ("-Bold", 1), ("-Oblique", 2), ("-BoldOblique", 3)]
    res = [(b"FOND", 1024, "DejaVu Sans", 0,
            mkcont.fond(1024, [(0, st, 128 + i) for i, (_, st) in enumerate(styles)]))]
    res += [(b"sfnt", 128 + i, "DejaVu Sans" + s, 0, as_true(DEJAVU + s + ".ttf"))
            for i, (s, _) in enumerate(styles)]
    return mkcont.res_fork(res, dfont=True)[0]


def mixed():
    """Two sfnt faces (one with bitmaps) and mkclassic's two classic families."""
    res = [("sfnt", 128, "DejaVu Sans", as_true(DEJAVU + ".ttf")),
           ("sfnt", 129, "Misaki", mkmac.make_mac(MISAKI + "gothic.ttf"))]
    return mkclassic.res_fork(res + mkclassic.own_suitcases()[0][1])


def misaki3():
    """Three bitmap faces around one without: -be fails that one only."""
    res = [(b"sfnt", 128 + i, n, 0, mkmac.make_mac(MISAKI + n + ".ttf"))
           for i, n in enumerate(("gothic", "gothic_2nd", "mincho"))]
    res.insert(1, (b"sfnt", 200, "DejaVu Sans", 0, as_true(DEJAVU + "-Bold.ttf")))
    return mkcont.res_fork(res)[0]


def with_otto():
    res = [(b"sfnt", 128, "DejaVu Sans", 0, as_true(DEJAVU + ".ttf")),
           (b"sfnt", 129, "DejaVu Sans Bold", 0, b"OTTO" + read(DEJAVU + "-Bold.ttf")[4:]),
           (b"sfnt", 130, "DejaVu Sans Oblique", 0, as_true(DEJAVU + "-Oblique.ttf"))]
    return mkcont.res_fork(res)[0]


def zipped(gw, fork, work):
    """A zip as macOS writes it: Fonts/Times empty, its AppleDouble in
    __MACOSX/Fonts/._Times; unzipped, the empty file converts as the fork."""
    zpath = os.path.join(work, "Fonts.zip")
    ad = mkcont.apple(True, [(9, 50, mkcont.FINDER_INFO), (2, 82, fork)])
    with zipfile.ZipFile(zpath, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Fonts/", b"")
        z.writestr("Fonts/Times", b"")
        z.writestr("__MACOSX/", b"")
        z.writestr("__MACOSX/Fonts/", b"")
        z.writestr("__MACOSX/Fonts/._Times", ad)
    top = os.path.join(work, "unzipped")
    with zipfile.ZipFile(zpath) as z:
        z.extractall(top)
    ref = os.path.join(work, "ref.rsrc")
    with open(ref, "wb") as f:
        f.write(fork)
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    data = os.path.join(top, "Fonts", "Times")
    for opts in ([], ["--all-faces"], ["-be", "--face=2"]):
        want = outputs(gw, opts + [ref], work, os.path.join(work, "zref"))
        if want[0] != 0:
            fail("zip reference %s: %r" % (opts, want[1][-1:]))
        for cwd, inp in ((top, "Fonts/Times"), (os.path.join(top, "Fonts"), "Times"),
                         (elsewhere, os.path.relpath(data, elsewhere)), (elsewhere, data)):
            got = outputs(gw, opts + [inp], cwd, os.path.join(work, "zgot"))
            if got != want:
                fail("zip %s from %s: %r" % (inp, cwd, got[1][-1:]))
    print("zip: unzipped Fonts/Times converts from every place")


def main():
    gw = os.path.abspath(sys.argv[1])
    if not os.path.exists(MISAKI + "gothic.ttf") or not os.path.exists(DEJAVU + ".ttf"):
        print("skipped: misaki or DejaVu missing")
        return 77
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        fx = os.path.join(work, "fx")
        subprocess.run([sys.executable, os.path.join(here, "mkcont.py"), fx], check=True,
                       stdout=subprocess.DEVNULL)
        files = {"dfont4.dfont": dfont4(), "mixed.rsrc": mixed(), "misaki3.rsrc": misaki3(),
                 "otto.rsrc": with_otto()}
        for n, b in files.items():
            with open(os.path.join(work, n), "wb") as f:
                f.write(b)
        p = lambda n: os.path.join(work, n)  # noqa: E731
        # (file, face names, failed faces plain, with -be)
        cases = [
            (p("dfont4.dfont"), ["DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique",
                                 "DejaVuSans-BoldOblique"], [0, 4]),
            (os.path.join(fx, "two.ttc"), ["DejaVuSans", "DejaVuSans-Bold"], [0, 2]),
            (os.path.join(fx, "suitcase3.dfont"), None, [0, 3]),
            # With -be DejaVu fails: it has no strikes.
            (p("mixed.rsrc"), None, [0, 1]),
            (p("misaki3.rsrc"), None, [0, 1]),
            (p("otto.rsrc"), ["DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique"], [1, 3]),
        ]
        for path, names, want in cases:
            got = check_all(gw, path, work, os.path.basename(path), names)
            if got and got != want:
                fail("%s: failed faces %r, not %r" % (path, got, want))
        # The classic families' names are their FOND names.
        st, lines, files = outputs(gw, ["--all-faces", "-be", p("mixed.rsrc")], work,
                                   os.path.join(work, "all"))
        heads = [l for l in lines if re.match(r"face \d+: ", l)]
        if heads[2:] != ["face 3: Gwtest", "face 4: Gwcyr"]:
            fail("classic names %r" % heads)
        hint = ("error : not found table[bloc] (face 2 of the file has bitmaps, and its classic "
                "bitmap fonts are faces 3, 4)")
        if lines[:lines.index(heads[1])][-1:] != [hint]:
            fail("mixed -be face 1: %r" % lines[:lines.index(heads[1])][-1:])
        err = "error : face 2 is not TrueType (version OTTO)"
        st, lines, files = outputs(gw, ["--all-faces", p("otto.rsrc")], work, os.path.join(work, "all"))
        if err not in lines or sorted(files) != ["o-DejaVuSans-Oblique.ttf", "o-DejaVuSans.ttf"]:
            fail("OTTO suitcase: %r %r" % (lines[-2:], sorted(files)))
        zipped(gw, mkcont.res_fork([(b"sfnt", 128, None, 0, as_true(DEJAVU + ".ttf")),
                                    (b"sfnt", 129, None, 0, mkmac.make_mac(MISAKI + "gothic.ttf"))])[0],
               work)
    print("%d failures" % len(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
