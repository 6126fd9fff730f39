#!/usr/bin/python3
"""Times --bdf: against fondu on classic suitcases, and against -be on uming.

Classic: every round runs fondu on each suitcase of tests/classic (Terminus
through ufond, and our own writer's, one family a suitcase), then glyphwain
--bdf on each suitcase, each side into a folder emptied before it; the two
take turns going first. The figure is the
median of the per-round ratios glyphwain / fondu, to be at most 1.

uming: --bdf and -be take turns on a Macintosh-style copy of uming; the
figure is the median of the per-round ratios --bdf / -be, to be at most 2.

    bench/bdf.py GLYPHWAIN [--runs N] [--warmup N] [--json]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "classic"))
import bench  # noqa: E402
import mkclassic  # noqa: E402

UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"
CLASSIC_TARGET, UMING_TARGET = 1.0, 2.0


def empty(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def timed(argvs, cwd):
    """Wall seconds of the runs one after another in cwd (fondu writes its
    files there), each of which must succeed."""
    os.chdir(cwd)
    null = [(os.POSIX_SPAWN_OPEN, k, os.devnull, os.O_RDWR, 0) for k in (0, 1, 2)]
    t0 = time.perf_counter()
    for argv in argvs:
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=null)
        code = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        if code:
            raise SystemExit("%s: status %d" % (" ".join(argv), code))
    t = time.perf_counter() - t0
    os.chdir("/")
    return t


def families(gw, suit):
    r = subprocess.run([gw, "--list", suit], capture_output=True, text=True, check=True)
    return [int(m.group(1)) for l in r.stdout.splitlines()
            for m in [re.match(r"(\d+): .*classic bitmap font", l)] if m]


def turns(sides, folders, a):
    """Per-round times of each side, the sides taking turns going first."""
    times = {k: [] for k in sides}
    keys = list(sides)
    for r in range(a.warmup + a.runs):
        for k in (keys if r % 2 == 0 else keys[::-1]):
            empty(folders[k])
            t = timed(sides[k], folders[k])
            if r >= a.warmup:
                times[k].append(t)
    return times


def one_family_suitcases(outdir):
    """Our writer's suitcases split one family a suitcase, as Mac font
    suitcases mostly come (glyphwain converts one face a run, fondu a whole
    file), and Terminus through ufond."""
    import check_e2e
    os.makedirs(outdir)
    paths = []
    for name, res in mkclassic.own_suitcases():
        for t, rid, fname, data in res:
            if t != "FOND":
                continue
            ids = {i for _, _, i in check_e2e.fond_ents(data)}
            fam = [r for r in res if r[0] != "FOND" and r[1] in ids] + [(t, rid, fname, data)]
            p = os.path.join(outdir, "%s.rsrc" % fname)
            with open(p, "wb") as f:
                f.write(mkclassic.res_fork(fam))
            paths.append(p)
    work = os.path.join(outdir, "terminus")
    os.makedirs(work)
    return paths + (mkclassic.terminus_suitcase(work) or [])


def bench_classic(a, work):
    suits = one_family_suitcases(os.path.join(work, "suits"))
    fondu_runs, gw_runs = [], []
    for s in suits:
        fondu_runs.append(["fondu", s])
        for n in families(a.bin, s):
            gw_runs.append([a.bin, "--bdf", "--face=%d" % n, s, "out%d_%d" % (len(gw_runs), n)])
    folders = {"fondu": os.path.join(work, "fondu"), "glyphwain": os.path.join(work, "gw")}
    times = turns({"fondu": fondu_runs, "glyphwain": gw_runs}, folders, a)
    files = {k: len(os.listdir(folders[k])) for k in folders}
    ratios = [g / f for g, f in zip(times["glyphwain"], times["fondu"])]
    return {"suitcases": [os.path.basename(s) for s in suits], "bdf_files": files,
            "fondu_ms": statistics.median(times["fondu"]) * 1e3,
            "glyphwain_ms": statistics.median(times["glyphwain"]) * 1e3,
            "ratio": statistics.median(ratios), "target": CLASSIC_TARGET}


def bench_uming(a, work):
    data, _, _ = bench.make_input(UMING, 0, 0)
    inp = os.path.join(work, "uming.mac")
    with open(inp, "wb") as f:
        f.write(data)
    folders = {k: os.path.join(work, k) for k in ("be", "bdf")}
    sides = {"be": [[a.bin, "-be", inp, "out"]], "bdf": [[a.bin, "--bdf", inp, "out"]]}
    times = turns(sides, folders, a)
    ratios = [d / b for d, b in zip(times["bdf"], times["be"])]
    return {"be_ms": statistics.median(times["be"]) * 1e3,
            "bdf_ms": statistics.median(times["bdf"]) * 1e3,
            "ratio": statistics.median(ratios), "target": UMING_TARGET}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("--runs", type=int, default=30, help="timed rounds")
    ap.add_argument("--warmup", type=int, default=3, help="untimed rounds ahead of them")
    ap.add_argument("--json", action="store_true", help="print the figures as JSON")
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    for tool in ("fondu", "ufond"):
        if not shutil.which(tool):
            raise SystemExit("%s missing" % tool)
    report = {"binary": a.bin, "runs": a.runs, "warmup": a.warmup}
    with tempfile.TemporaryDirectory(prefix="gwbdf") as work:
        report["classic"] = bench_classic(a, work)
        if os.path.exists(UMING):
            report["uming"] = bench_uming(a, work)
    if a.json:
        json.dump(report, sys.stdout, indent=1)
        print()
        return
    c = report["classic"]
    print("%s, median of per-round ratios over %d rounds (after %d warm-up); * misses its target"
          % (a.bin, a.runs, a.warmup))
    print("classic %s: fondu %.1f ms (%d files), --bdf %.1f ms (%d files): %.2f<=%.1f%s" % (
        " ".join(c["suitcases"]), c["fondu_ms"], c["bdf_files"]["fondu"], c["glyphwain_ms"],
        c["bdf_files"]["glyphwain"], c["ratio"], c["target"], "*" if c["ratio"] > c["target"] else ""))
    if "uming" in report:
        u = report["uming"]
        print("uming: -be %.1f ms, --bdf %.1f ms: %.2f<=%.1f%s" % (
            u["be_ms"], u["bdf_ms"], u["ratio"], u["target"], "*" if u["ratio"] > u["target"] else ""))


if __name__ == "__main__":
    main()
