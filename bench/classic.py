#!/usr/bin/python3
"""Times classic suitcases to .ttf against fondu's extraction of them to BDF.

The suitcases: every size of the four Terminus styles made into one family
by ufond (36 fonts), and the test suite's own suitcases (FONT resources,
fractional widths, a Cyrillic family, every style word). Each round runs
fondu on every suitcase, then glyphwain on every classic face of each, one
after the other, so that a slow spell of the machine weighs on both alike;
the figure is the median of the per-round ratios of glyphwain's time to
fondu's. Each round also runs glyphwain with --outline on the same faces
(one .ttf per size and style, outlines traced): the second figure is the
median of the per-round ratios of that time to the plain run's (target at
most 2).

    bench/classic.py GLYPHWAIN [--runs N] [--json]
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
sys.path.insert(0, os.path.join(here, "..", "tests", "classic"))
import mkclassic  # noqa: E402

TARGET = 1.0
OUTLINE_TARGET = 2.0
STYLES = ("normal", "bold", "oblique", "bold-oblique")


def terminus_all(work):
    """One suitcase of every strike of the four Terminus styles."""
    import fontforge
    bdfs = []
    for style in STYLES:
        f = fontforge.open(os.path.join(mkclassic.TERMINUS, "terminus-%s.otb" % style))
        sizes = [s & 0xFFFF for s in f.bitmapSizes]
        f.generate(os.path.join(work, "t-%s." % style), bitmap_type="bdf")
        f.close()
        bdfs += ["t-%s-%d.bdf" % (style, s) for s in sizes]
    subprocess.run(["ufond", "-res"] + bdfs, cwd=work, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return [os.path.join(work, n) for n in os.listdir(work) if n.endswith(".rsrc")]


def faces(gw, path):
    r = subprocess.run([gw, "--list", path], capture_output=True, text=True, check=True)
    return [l.split(":")[0] for l in r.stdout.splitlines() if "classic bitmap font" in l]


def timed(argvs, cwd):
    t = time.perf_counter()
    for argv in argvs:
        subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
    return time.perf_counter() - t


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("gw")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--json", action="store_true")
    a = ap.parse_args()
    gw = os.path.abspath(a.gw)
    work = tempfile.mkdtemp(prefix="gw_bench_classic.")
    try:
        tdir = os.path.join(work, "terminus")
        os.makedirs(tdir)
        suits = terminus_all(tdir)
        own = os.path.join(work, "own")
        for name, res in mkclassic.own_suitcases():
            os.makedirs(own, exist_ok=True)
            p = os.path.join(own, name)
            with open(p, "wb") as fh:
                fh.write(mkclassic.res_fork(res))
            suits.append(p)
        # fondu will not overwrite a file (it asks, and takes no for an
        # answer): each round writes into empty directories.
        def fresh(name):
            d = os.path.join(work, name)
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            return d
        fondu = [["fondu", p] for p in suits]
        ours = [(i, p, n) for i, p in enumerate(suits) for n in faces(gw, p)]
        ratios, tf, tg, to, oratios = [], [], [], [], []
        for _ in range(a.runs):
            fdir, gdir, odir = fresh("fondu"), fresh("gw"), fresh("gw_outline")
            f = timed(fondu, fdir)
            g = timed([[gw, "--face=" + n, p, os.path.join(gdir, "%d_%s" % (i, n))]
                       for i, p, n in ours], gdir)
            o = timed([[gw, "--outline", "--face=" + n, p, os.path.join(odir, "%d_%s" % (i, n))]
                       for i, p, n in ours], odir)
            tf.append(f)
            tg.append(g)
            to.append(o)
            ratios.append(g / f)
            oratios.append(o / g)
        outline_ttfs = [n for n in os.listdir(odir) if n.endswith(".ttf")]
        ttfs = [n for n in os.listdir(gdir) if n.endswith(".ttf")]
        bdfs = [n for n in os.listdir(fdir) if n.endswith(".bdf")]
        res = {"suitcases": len(suits), "glyphwain_runs": len(ours), "ttf_files": len(ttfs),
               "bdf_files": len(bdfs), "fondu_s": statistics.median(tf),
               "glyphwain_s": statistics.median(tg), "ratio": statistics.median(ratios),
               "target": TARGET, "outline_ttf_files": len(outline_ttfs),
               "outline_s": statistics.median(to), "outline_ratio": statistics.median(oratios),
               "outline_target": OUTLINE_TARGET}
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if a.json:
        print(json.dumps(res, indent=1))
    else:
        print("%d suitcases: fondu %d BDF files in %.1f ms, glyphwain %d runs, %d .ttf files in "
              "%.1f ms (medians of %d rounds)" % (
                  res["suitcases"], res["bdf_files"], 1000 * res["fondu_s"],
                  res["glyphwain_runs"], res["ttf_files"], 1000 * res["glyphwain_s"], a.runs))
        print("ratio glyphwain/fondu %.2f (target <= %.2f)%s" % (
            res["ratio"], TARGET, "" if res["ratio"] <= TARGET else "  OVER"))
        print("--outline: %d .ttf files in %.1f ms; ratio --outline/plain %.2f (target <= %.2f)%s"
              % (res["outline_ttf_files"], 1000 * res["outline_s"], res["outline_ratio"],
                 OUTLINE_TARGET, "" if res["outline_ratio"] <= OUTLINE_TARGET else "  OVER"))
    ok = res["ratio"] <= TARGET and res["outline_ratio"] <= OUTLINE_TARGET
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
