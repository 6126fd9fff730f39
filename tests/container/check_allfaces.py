#!/usr/bin/python3
"""--all-faces on a four-face dfont, TTCs (wqy-zenhei's among them), a
suitcase of sfnt and classic faces, one with bitmaps beside faces without,
and one holding an OTTO face, plain, with -be and with -be --bdf: every
face's outputs and lines are those of the same face run alone with
--face=N, byte for byte once renamed outputname-<face name>, no two faces
write one name, the outputs are the same with --jobs=1 and --jobs=8, and
the run ends as its faces did (a face without strikes, which a run of its
own fails but keeps the .ttf of, is done); DejaVu Sans alone with -be or
--bdf fails so, its .ttf that of the plain run. Then a suitcase in a zip as
macOS makes it (the data file empty, its fork in __MACOSX/.../._name),
unzipped, converts from the empty file, run from the top of the tree and
from elsewhere.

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
WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
MISAKI = "/usr/share/fonts/truetype/misaki/misaki_"
bad = []


def fail(msg):
    bad.append(msg)
    print("FAIL:", msg)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def outputs(gw, args, cwd, outdir, err=None):
    """Status, stdout lines and {name: sha256} of a run writing outdir/o;
    its stderr lines are appended to err when given."""
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    r = subprocess.run([gw] + args + [os.path.join(outdir, "o")], cwd=cwd,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    files = {f: hashlib.sha256(read(os.path.join(outdir, f))).hexdigest()
             for f in sorted(os.listdir(outdir))}
    if err is not None:
        err.extend(r.stderr.decode("utf-8", "replace").splitlines())
    return r.returncode, r.stdout.decode("utf-8", "replace").splitlines(), files


MODES = ([], ["-be"], ["-be", "--bdf"])
BARE = "no bitmap strikes, .ttf only"


def face_names(lines):
    """The names of the "face N: name" lines that begin each face."""
    return [l.split(": ", 1)[1] for l in lines if re.match(r"face \d+: ", l) and
            not l.endswith(": " + BARE)]


def check_all(gw, path, work, what, names=None):
    """--all-faces against --face=N for every face, in each of MODES;
    returns the failed faces' count of each mode."""
    r = subprocess.run([gw, "--list", path], stdout=subprocess.PIPE)
    count = len(r.stdout.splitlines())
    failed = []
    for mode in MODES:
        tag = "%s %s" % (what, " ".join(mode) or "plain")
        st, lines, files = outputs(gw, ["--all-faces", "--jobs=8"] + mode + [path], work,
                                   os.path.join(work, "all"))
        if outputs(gw, ["--all-faces", "--jobs=1"] + mode + [path], work,
                   os.path.join(work, "all1")) != (st, lines, files):
            fail("%s: --jobs=1 and --jobs=8 differ" % tag)
        got = face_names(lines)
        if len(got) != count or len(set(got)) != count or (names is not None and got != names):
            fail("%s: face names %r, %d faces listed" % (tag, got, count))
            continue
        want, n_bad, at = {}, 0, 0
        for k in range(count):
            err = []
            st1, lines1, files1 = outputs(gw, ["--face=%d" % (k + 1)] + mode + [path], work,
                                          os.path.join(work, "one"), err)
            # A face alone ends "complete" or with its error line, which
            # --all-faces keeps; one without strikes keeps its .ttf, and is done.
            bare = st1 == 1 and err == ["glyphwain: %s: no bitmap strikes; %s.ttf holds the "
                                        "outlines" % ((os.path.join(work, "one", "o"),) * 2)]
            mine = lines1[:-1] if st1 == 0 else lines1
            if bare:
                mine = lines1[:-1] + ["face %d: %s" % (k + 1, BARE)]
            if lines[at] != "face %d: %s" % (k + 1, got[k]) or lines[at + 1:at + 1 + len(mine)] != mine:
                fail("%s face %d: lines %r / %r" % (tag, k + 1, lines[at:at + 3], mine[-2:]))
            at += 1 + len(mine)
            n_bad += st1 != 0 and not bare
            for f, h in files1.items():
                name = "o-" + got[k] + f[1:]
                if name in want:
                    fail("%s: %s written by two faces" % (tag, name))
                want[name] = h
        if files != want:
            fail("%s: files %s / %s" % (tag, sorted(files), sorted(want)))
        last = "complete" if n_bad == 0 else "error : %d of %d faces failed" % (n_bad, count)
        if lines[at:] != [last] or st != (1 if n_bad else 0):
            fail("%s: ends %r status %d, not %r" % (tag, lines[at:], st, last))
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
        # (file, face names, failed faces in each of MODES). A face without
        # strikes is done under -be: only the OTTO face fails.
        cases = [
            (p("dfont4.dfont"), ["DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique",
                                 "DejaVuSans-BoldOblique"], [0, 0, 0]),
            (os.path.join(fx, "two.ttc"), ["DejaVuSans", "DejaVuSans-Bold"], [0, 0, 0]),
            (os.path.join(fx, "suitcase3.dfont"), None, [0, 0, 0]),
            (p("mixed.rsrc"), None, [0, 0, 0]),
            (p("misaki3.rsrc"), None, [0, 0, 0]),
            (p("otto.rsrc"), ["DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique"], [1, 1, 1]),
        ]
        if os.path.exists(WQY):
            # Two faces of outlines only, and one with strikes.
            cases.append((WQY, ["WenQuanYiZenHei", "WenQuanYiZenHeiMono", "WenQuanYiZenHeiSharp"],
                          [0, 0, 0]))
        for path, names, want in cases:
            got = check_all(gw, path, work, os.path.basename(path), names)
            if got and got != want:
                fail("%s: failed faces %r, not %r" % (path, got, want))
        # The classic families' names are their FOND names.
        st, lines, files = outputs(gw, ["--all-faces", "-be", p("mixed.rsrc")], work,
                                   os.path.join(work, "all"))
        if face_names(lines)[2:] != ["Gwtest", "Gwcyr"]:
            fail("classic names %r" % face_names(lines))
        if lines[:lines.index("face 2: MisakiGothic")][-1:] != ["face 1: " + BARE]:
            fail("mixed -be face 1: %r" % lines[:lines.index("face 2: MisakiGothic")][-1:])
        # DejaVu Sans alone, with -be or --bdf: the run fails, as it has no
        # strikes, but leaves the .ttf a plain run writes, and says so.
        with open(p("dejavu.mac"), "wb") as f:
            f.write(as_true(DEJAVU + ".ttf"))
        plain = outputs(gw, [p("dejavu.mac")], work, os.path.join(work, "plain"))
        for mode in (["-be"], ["--bdf"]):
            err = []
            st, lines, files = outputs(gw, mode + [p("dejavu.mac")], work, os.path.join(work, "be"), err)
            if (st, lines[-1:], files) != (1, ["error : not found table[bloc]"], plain[2]) or \
                    err != ["glyphwain: %s: no bitmap strikes; %s.ttf holds the outlines" %
                            ((os.path.join(work, "be", "o"),) * 2)]:
                fail("DejaVu %s: status %d, %r, %s, %r" % (mode, st, lines[-1:], sorted(files), err))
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
