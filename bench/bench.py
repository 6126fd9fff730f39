#!/usr/bin/python3
"""Times the converter against a plain copy of its input, with and without
-be, and reports peak memory. Used by bench/run.sh."""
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
sys.path.insert(0, os.path.join(here, "..", "tests", "realfont"))
import mkmac  # noqa: E402


def hyperfine(cmds, runs, work):
    """Mean and stddev of wall time (s) per command, measured by hyperfine."""
    out = os.path.join(work, "hf.json")
    subprocess.run(["hyperfine", "-N", "--warmup", "2", "--runs", str(runs),
                    "--export-json", out, "--style", "none"] + cmds,
                   check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        res = json.load(f)["results"]
    return [(r["mean"], r["stddev"] or 0.0) for r in res]


def loop(cmds, runs):
    """The same without hyperfine: a plain timing loop with two warm-up runs."""
    res = []
    for c in cmds:
        argv = c.split()
        t = []
        for i in range(runs + 2):
            t0 = time.perf_counter()
            subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
            if i >= 2:
                t.append(time.perf_counter() - t0)
        res.append((statistics.mean(t), statistics.stdev(t) if len(t) > 1 else 0.0))
    return res


def peak_rss_kib(cmd):
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd.split(), capture_output=True,
                       text=True, check=True)
    for line in r.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.rsplit(":", 1)[1])
    raise SystemExit("no peak memory in /usr/bin/time output")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("--font", default="/usr/share/fonts/truetype/arphic/uming.ttc")
    ap.add_argument("--face", type=int, default=0)
    ap.add_argument("--runs", type=int, default=10)
    a = ap.parse_args()

    # No spaces in any path: the commands are split on blanks.
    with tempfile.TemporaryDirectory(prefix="gwbench") as work:
        inp = os.path.join(work, "in.mac")
        with open(inp, "wb") as f:
            f.write(mkmac.make_mac(a.font, a.face))
        size = os.path.getsize(inp)
        cp = shutil.which("cp")
        cmds = {
            "cp": "%s %s %s" % (cp, inp, os.path.join(work, "copy")),
            "glyphwain": "%s %s %s" % (a.bin, inp, os.path.join(work, "out")),
            "glyphwain -be": "%s -be %s %s" % (a.bin, inp, os.path.join(work, "outbe")),
        }
        names = list(cmds)
        if shutil.which("hyperfine"):
            how = "hyperfine"
            times = hyperfine([cmds[n] for n in names], a.runs, work)
        else:
            how = "timing loop"
            times = loop([cmds[n] for n in names], a.runs)
        rss = [peak_rss_kib(cmds[n]) for n in names]
        outs = {"glyphwain": os.path.getsize(os.path.join(work, "out.ttf")),
                "glyphwain -be": sum(os.path.getsize(os.path.join(work, p))
                                     for p in os.listdir(work) if p.startswith("outbe"))}

    print("input: %s face %d as Macintosh TrueType, %.1f MB; %d runs each (%s)"
          % (os.path.basename(a.font), a.face, size / 1e6, a.runs, how))
    print("%-14s %12s %10s %9s %14s %11s" % ("command", "mean ms", "+- ms", "vs cp",
                                             "peak RSS MiB", "written MB"))
    base = times[0][0]
    for n, (m, s), r in zip(names, times, rss):
        print("%-14s %12.1f %10.1f %8.2fx %14.1f %11.1f"
              % (n, m * 1e3, s * 1e3, m / base, r / 1024, outs.get(n, size) / 1e6))


if __name__ == "__main__":
    main()
