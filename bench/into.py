#!/usr/bin/python3
"""Times --into on a tree of 200 fixture files (the sample font, the test
suite's classic suitcases, DejaVu Sans in a dfont, in ._X and in a
suitcase of two, misaki made Macintosh-style, in nested folders): --jobs=4
against --jobs=1 (target at least 2.5 times faster), and --jobs=1 against
a shell loop of single --all-faces runs of the same files (target faster).
Each round runs the three one after the other, so that a slow spell of
the machine weighs on all alike; the figures are the medians of the
per-round ratios.

    bench/into.py GLYPHWAIN [--runs N] [--files N] [--json]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
for d in ("classic", "container", "realfont"):
    sys.path.insert(0, os.path.join(here, "..", "tests", d))
import mkclassic  # noqa: E402
import mkcont  # noqa: E402
import mkmac  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans"
MISAKI = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"
SPEEDUP = 2.5


def read(p):
    with open(p, "rb") as f:
        return f.read()


def kinds():
    """[(name, {file below its folder: bytes})] of each fixture kind."""
    dj = mkcont.as_true(read(DEJAVU + ".ttf"))
    djb = mkcont.as_true(read(DEJAVU + "-Bold.ttf"))
    two = mkcont.res_fork([(b"sfnt", 128, None, 0, dj), (b"sfnt", 129, None, 0, djb)])[0]
    ad = mkcont.apple(True, [(9, 50, mkcont.FINDER_INFO), (2, 82, two)])
    out = [("sample", {"Sample": read(os.path.join(here, "..", "samples", "gwsample.mac"))}),
           ("dfont", {"DejaVu.dfont": mkcont.res_fork([(b"sfnt", 128, None, 0, dj)], dfont=True)[0]}),
           ("suitcase", {"Suitcase": b"", "._Suitcase": ad})]
    for name, res in mkclassic.own_suitcases():
        out.append((name, {name: mkclassic.res_fork(res)}))
    if os.path.exists(MISAKI):
        out.append(("misaki", {"Misaki": mkmac.make_mac(MISAKI)}))
    return out


def make_tree(top, n):
    """n input files under top, k of each kind in turn, three folders deep."""
    ks = kinds()
    for i in range(n):
        name, files = ks[i % len(ks)]
        d = os.path.join(top, "set%d" % (i % 5), "sub%d" % (i % 7), "%03d" % i)
        os.makedirs(d)
        for f, b in files.items():
            with open(os.path.join(d, f), "wb") as fh:
                fh.write(b)


def timed(argv, cwd, out):
    shutil.rmtree(out, ignore_errors=True)
    t = time.perf_counter()
    r = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - t
    if r.returncode != 0:
        raise SystemExit("%s: status %d" % (" ".join(argv[:3]), r.returncode))
    return took


LOOP = r'''
gw=$1; top=$2; out=$3
cd "$top" && find . -type f ! -name '._*' | sort | while IFS= read -r f; do
  r=${f#./}
  mkdir -p "$out/$(dirname "$r")"
  "$gw" --all-faces "$f" "$out/$r" >/dev/null
done
'''


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("glyphwain")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--files", type=int, default=200)
    ap.add_argument("--json", action="store_true")
    a = ap.parse_args()
    gw = os.path.abspath(a.glyphwain)
    with tempfile.TemporaryDirectory() as work:
        top = os.path.join(work, "tree")
        make_tree(top, a.files)
        out = os.path.join(work, "out")
        par, loop, t1s, t4s, tls = [], [], [], [], []
        for _ in range(a.runs):
            t1 = timed([gw, "--jobs=1", "--into=" + out, top], work, out)
            t4 = timed([gw, "--jobs=4", "--into=" + out, top], work, out)
            tl = timed(["sh", "-c", LOOP, "loop", gw, top, out], work, out)
            t1s.append(t1)
            t4s.append(t4)
            tls.append(tl)
            par.append(t1 / t4)
            loop.append(tl / t1)
    res = {"files": a.files, "runs": a.runs,
           "jobs1_s": statistics.median(t1s), "jobs4_s": statistics.median(t4s),
           "loop_s": statistics.median(tls),
           "jobs4_speedup": statistics.median(par), "loop_over_jobs1": statistics.median(loop)}
    ok = res["jobs4_speedup"] >= SPEEDUP and res["loop_over_jobs1"] > 1
    if a.json:
        print(json.dumps(res))
    else:
        print("into %d files: --jobs=1 %.3fs, --jobs=4 %.3fs (%.2fx, target %.1fx), "
              "shell loop %.3fs (%.2fx --jobs=1's, target over 1): %s"
              % (a.files, res["jobs1_s"], res["jobs4_s"], res["jobs4_speedup"], SPEEDUP,
                 res["loop_s"], res["loop_over_jobs1"], "met" if ok else "NOT met"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
