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


def hyperfine(cmds, runs, work, prepares=None):
    """Mean and stddev of wall time (s) per command, measured by hyperfine;
    each prepare command, when given, runs before every run of its command."""
    out = os.path.join(work, "hf.json")
    argv = ["hyperfine", "-N", "--warmup", "2", "--runs", str(runs),
            "--export-json", out, "--style", "none"]
    for p in prepares or []:
        argv += ["--prepare", p]
    subprocess.run(argv + cmds, check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        res = json.load(f)["results"]
    return [(r["mean"], r["stddev"] or 0.0) for r in res]


def loop(cmds, runs, prepares=None):
    """The same without hyperfine: a plain timing loop with two warm-up runs."""
    res = []
    for k, c in enumerate(cmds):
        argv = c.split()
        t = []
        for i in range(runs + 2):
            if prepares:
                subprocess.run(prepares[k].split(), check=True)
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
        # Each command writes into a folder of its own, which the second
        # scenario empties before every run.
        dirs = {n: os.path.join(work, d) for n, d in
                (("cp", "cp"), ("glyphwain", "ttf"), ("glyphwain -be", "be"))}
        for d in dirs.values():
            os.mkdir(d)
        cmds = {
            "cp": "%s %s %s" % (cp, inp, os.path.join(dirs["cp"], "copy")),
            "glyphwain": "%s %s %s" % (a.bin, inp, os.path.join(dirs["glyphwain"], "out")),
            "glyphwain -be": "%s -be %s %s" % (a.bin, inp, os.path.join(dirs["glyphwain -be"],
                                                                         "out")),
        }
        names = list(cmds)
        empty = ["find %s -mindepth 1 -delete" % dirs[n] for n in names]
        how = "hyperfine" if shutil.which("hyperfine") else "timing loop"
        timed = hyperfine if how == "hyperfine" else loop
        # Replacing an existing file by rename makes the file system write the
        # new file's data out first (ext4's auto_da_alloc), the price of never
        # leaving a half-written file; cp truncates and rewrites in place.
        scenarios = [("over the outputs of the previous run",
                      timed([cmds[n] for n in names], a.runs, work)),
                     ("into an empty folder",
                      timed([cmds[n] for n in names], a.runs, work, empty))]
        rss = [peak_rss_kib(cmds[n]) for n in names]
        outs = {n: sum(os.path.getsize(os.path.join(dirs[n], p)) for p in os.listdir(dirs[n]))
                for n in names}

    print("input: %s face %d as Macintosh TrueType, %.1f MB; %d runs each (%s)"
          % (os.path.basename(a.font), a.face, size / 1e6, a.runs, how))
    for title, times in scenarios:
        print("\nwriting %s" % title)
        print("%-14s %12s %10s %9s %14s %11s" % ("command", "mean ms", "+- ms", "vs cp",
                                                 "peak RSS MiB", "written MB"))
        base = times[0][0]
        for n, (m, s), r in zip(names, times, rss):
            print("%-14s %12.1f %10.1f %8.2fx %14.1f %11.1f"
                  % (n, m * 1e3, s * 1e3, m / base, r / 1024, outs[n] / 1e6))


if __name__ == "__main__":
    main()
