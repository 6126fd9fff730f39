#!/usr/bin/python3
"""Times glyphwain against cp --reflink=never and reports its peak memory.

The figure is the median of per-round time ratios over interleaved rounds.

Every round runs cp, then glyphwain, glyphwain -be and glyphwain --jobs=1 -be
on the same input, one after another, so that a slow spell of the machine
weighs on all of them alike; each run's ratio is taken against the cp of its
own round.  Used by bench/run.sh."""
import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "realfont"))
import mkmac  # noqa: E402

MIB = 1 << 20
# label, font file, face, strikes to repeat up to (0: as they are),
# upper bound of the -be and of the --jobs=1 -be ratio (None: no target).
INPUTS = [
    ("uming", "/usr/share/fonts/truetype/arphic/uming.ttc", 0, 0, 2.0, 3.0),
    ("wqy-zenhei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 2, 0, 2.0, None),
    ("terminus-x14", "/usr/share/fonts/opentype/terminus/terminus-normal.otb", 0, 14,
     3.0, None),
]
PLAIN_TARGET = 1.15
RSS_BASE_MIB = 16          # the memory bound is this plus bloc and bdat
RSS_RUNS = 3
COMMANDS = [("plain", []), ("-be", ["-be"]), ("--jobs=1 -be", ["--jobs=1", "-be"])]


def more_strikes(bloc, count):
    """bloc with its bitmapSizeTables repeated up to count entries.

    Each copy keeps the original's indexSubTableArray (and so its glyphs)
    and only gets a ppem the font lacks, so every copy writes a bmf file of
    its own.  The arrays behind the longer size list move, and so do the
    offsets to them, which count from the start of bloc."""
    (n,) = struct.unpack_from(">I", bloc, 4)
    sizes = [bytearray(bloc[8 + 48 * i:56 + 48 * i]) for i in range(n)]
    used = {s[45] for s in sizes}
    free = (p for p in range(min(used), 256) if p not in used)
    for i in range(n, count):
        s = bytearray(sizes[i % n])
        s[44] = s[45] = next(free)          # ppemX, ppemY
        sizes.append(s)
    for s in sizes:
        struct.pack_into(">I", s, 0, struct.unpack_from(">I", s, 0)[0] + 48 * (count - n))
    return bloc[:4] + struct.pack(">I", count) + b"".join(sizes) + bloc[8 + 48 * n:]


def make_input(path, face, strikes):
    """The Macintosh-style input, its bloc+bdat bytes and its strike sizes."""
    version, tables = mkmac.read_sfnt(mkmac.make_mac(path, face))
    if strikes:
        tables = [(t, more_strikes(b, strikes) if t == "bloc" else b) for t, b in tables]
    t = dict(tables)
    (n,) = struct.unpack_from(">I", t["bloc"], 4)
    ppems = {t["bloc"][8 + 48 * i + 45] for i in range(n)}
    return mkmac.write_sfnt(version, tables), len(t["bloc"]) + len(t["bdat"]), ppems


def check(argv, folder, ppems):
    """Stops unless the run ends with status 0 and "complete", and, with -be,
    writes one bmf file per strike size."""
    r = subprocess.run(argv, capture_output=True, text=True)
    lines = r.stdout.splitlines()
    if r.returncode or not lines or lines[-1] != "complete":
        raise SystemExit("%s: status %d, last line %r"
                         % (" ".join(argv), r.returncode, lines[-1:]))
    files = os.listdir(folder)
    bmf = len(files) - 1 if "-be" in argv else 0
    if "out.ttf" not in files or bmf != (len(ppems) if "-be" in argv else 0):
        raise SystemExit("%s: wrote %s for %d strike sizes"
                         % (" ".join(argv), " ".join(sorted(files)), len(ppems)))


def seconds(argv):
    """Wall seconds of one run, which must succeed."""
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    code = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    t = time.perf_counter() - t0
    if code:
        raise SystemExit("%s: status %d" % (" ".join(argv), code))
    return t


def peak_rss_mib(argv, work):
    """Peak RSS of one run, measured by /usr/bin/time: a child of this
    process would report this process's own peak, which exec hands down."""
    out = os.path.join(work, "rss")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + argv, check=True,
                   stdout=subprocess.DEVNULL)
    with open(out) as f:
        return int(f.read().split()[-1]) / 1024


def empty(folder):
    for f in os.listdir(folder):
        os.remove(os.path.join(folder, f))


def rounds(cmds, folders, work, a, clear):
    """Median per-round ratio to cp, median ms and peak RSS (MiB, the most
    of a few untimed runs) of each command; with clear the command's folder
    is emptied (untimed) before every run."""
    times = {c: [] for c in cmds}
    rss = dict.fromkeys(cmds, 0)
    for r in range(a.warmup + a.runs + RSS_RUNS):
        for c, argv in cmds.items():
            if clear:
                empty(folders[c])
            if r < a.warmup + a.runs:
                t = seconds(argv)
                if r >= a.warmup:
                    times[c].append(t)
            else:
                rss[c] = max(rss[c], peak_rss_mib(argv, work))
    return {c: {"ratio": statistics.median(t / b for t, b in zip(times[c], times["cp"])),
                "median_ms": statistics.median(times[c]) * 1e3,
                "peak_rss_mib": rss[c]} for c in cmds}


def quartiles(xs):
    q = statistics.quantiles(xs, n=4)
    return q[0], q[2]


def ab_rounds(cmds, folders, a, clear):
    """Per command, the ratio of B's median time to A's over shared rounds,
    and the quartiles of the per-round ratios B/A.  Each round runs every
    command of both binaries, in an order rotated from round to round so
    that neither binary always runs first."""
    keys = list(cmds)
    times = {k: [] for k in keys}
    for r in range(a.warmup + a.runs):
        for k in keys[r % len(keys):] + keys[:r % len(keys)]:
            if clear:
                empty(folders[k])
            t = seconds(cmds[k])
            if r >= a.warmup:
                times[k].append(t)
    res = {}
    for c, _ in COMMANDS:
        ta, tb = times.get(("A", c)), times.get(("B", c))
        if ta is None:
            continue
        lo, hi = quartiles([b / x for x, b in zip(ta, tb)])
        res[c] = {"ratio": statistics.median(tb) / statistics.median(ta),
                  "q1": lo, "q3": hi, "a_ms": statistics.median(ta) * 1e3,
                  "b_ms": statistics.median(tb) * 1e3}
    return res


def ab_input(a, work, label, path, face, strikes):
    data, _, ppems = make_input(path, face, strikes)
    inp = os.path.join(work, label + ".mac")
    with open(inp, "wb") as f:
        f.write(data)
    cmds, folders = {}, {}
    for side, b in (("A", a.bin), ("B", a.against)):
        for c, opts in COMMANDS:
            if not a.jobs and "--jobs" in c:
                continue
            k = (side, c)
            folders[k] = os.path.join(work, label, side + str(len(folders)))
            os.makedirs(folders[k])
            cmds[k] = [b] + opts + [inp, os.path.join(folders[k], "out")]
            check(cmds[k], folders[k], ppems)
    res = {"empty": ab_rounds(cmds, folders, a, True),
           "overwrite": ab_rounds(cmds, folders, a, False)}
    shutil.rmtree(os.path.join(work, label))
    os.remove(inp)
    return res


def ab_table(a, report):
    print("B = %s against A = %s: median(B) / median(A) over %d shared rounds"
          " (after %d warm-up), [quartiles of the per-round ratios B/A]; %d cores\n"
          % (a.against, a.bin, a.runs, a.warmup, os.cpu_count()))
    for label, r in report.items():
        for scen, s in r.items():
            for c, v in s.items():
                print("%-13s %-9s %-13s %.3f [%.3f %.3f]  A %.1f ms  B %.1f ms"
                      % (label, scen, c, v["ratio"], v["q1"], v["q3"], v["a_ms"], v["b_ms"]))


def bench_input(a, work, label, path, face, strikes):
    data, bitmaps, ppems = make_input(path, face, strikes)
    inp = os.path.join(work, label + ".mac")
    with open(inp, "wb") as f:
        f.write(data)
    names = ["cp"] + [n for n, _ in COMMANDS if a.jobs or "--jobs" not in n]
    folders = {c: os.path.join(work, label, str(k)) for k, c in enumerate(names)}
    cmds = {"cp": [a.cp, "--reflink=never", inp, os.path.join(folders["cp"], "copy")]}
    for c, opts in COMMANDS:
        if c in names:
            cmds[c] = [a.bin] + opts + [inp, os.path.join(folders[c], "out")]
    for c in names:
        os.makedirs(folders[c])
        if c != "cp":
            check(cmds[c], folders[c], ppems)
    # Replacing an existing file by rename makes ext4 write the new file's
    # data out first (auto_da_alloc), the price of never leaving a
    # half-written file; cp truncates and rewrites in place.  So both
    # cases count.
    res = {"empty": rounds(cmds, folders, work, a, True),
           "overwrite": rounds(cmds, folders, work, a, False)}
    shutil.rmtree(os.path.join(work, label))
    os.remove(inp)
    return {"input_mib": len(data) / MIB, "bloc_bdat_mib": bitmaps / MIB,
            "strike_sizes": len(ppems), "scenarios": res}


def cell(x, bound):
    """A figure beside its bound; * marks one over it."""
    if x is None:
        return "-"
    if bound is None:
        return "%.2f" % x
    return "%.2f<=%.4g%s" % (x, bound, "*" if x > bound else "")


def table(report):
    print("%s vs cp --reflink=never: median of per-round ratios over %d rounds"
          " (after %d warm-up); %d cores, %d usable"
          % (report["binary"], report["runs"], report["warmup"], report["cores"],
             report["usable_cores"]))
    print("outputs under %s (%s); peak RSS in MiB, bound %d MiB + bloc + bdat;"
          " * misses its target\n" % (report["dir"], report["fs"], RSS_BASE_MIB))
    heads = ["input", "scenario", "cp ms", "plain", "-be", "--jobs=1 -be",
             "RSS plain", "RSS -be", "RSS jobs=1", "bloc+bdat"]
    rows = []
    for label, r in report["inputs"].items():
        t = r["targets"]
        for scen, s in r["scenarios"].items():
            g = lambda c, k: s[c][k] if c in s else None  # noqa: E731
            rows.append([label, scen, "%.1f" % s["cp"]["median_ms"],
                         cell(g("plain", "ratio"), t["plain"]),
                         cell(g("-be", "ratio"), t["-be"]),
                         cell(g("--jobs=1 -be", "ratio"), t["--jobs=1 -be"])]
                        + [cell(g(c, "peak_rss_mib"), t["peak_rss_mib"])
                           for c, _ in COMMANDS]
                        + ["%.2f" % r["bloc_bdat_mib"]])
    w = [max(len(x) for x in col) for col in zip(heads, *rows)]
    for row in [heads] + rows:
        print("  ".join(x.ljust(n) if i < 2 else x.rjust(n) for i, (x, n) in
                        enumerate(zip(row, w))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("--runs", type=int, default=30, help="timed rounds per scenario")
    ap.add_argument("--warmup", type=int, default=3, help="untimed rounds ahead of them")
    ap.add_argument("--json", action="store_true", help="print the figures as JSON")
    ap.add_argument("--no-jobs", dest="jobs", action="store_false",
                    help="leave out --jobs=1 -be, for a binary that rejects it")
    ap.add_argument("--dir", help="where inputs and outputs go (its file system counts)")
    ap.add_argument("--against", metavar="BIN",
                    help="time this second binary beside the first, in shared rounds")
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    if a.against:
        a.against = os.path.abspath(a.against)
        a.dir = a.dir or tempfile.gettempdir()
        with tempfile.TemporaryDirectory(prefix="gwbench", dir=a.dir) as work:
            report = {label: ab_input(a, work, label, path, face, strikes)
                      for label, path, face, strikes, _, _ in INPUTS}
        if a.json:
            json.dump(report, sys.stdout, indent=1)
            print()
        else:
            ab_table(a, report)
        return
    a.cp = shutil.which("cp")
    a.dir = a.dir or tempfile.gettempdir()
    fs = subprocess.run(["df", "--output=fstype", a.dir], capture_output=True,
                        text=True, check=True).stdout.split()[-1]
    report = {"binary": a.bin, "runs": a.runs, "warmup": a.warmup, "dir": a.dir, "fs": fs,
              "cores": os.cpu_count(), "usable_cores": len(os.sched_getaffinity(0)),
              "inputs": {}}
    with tempfile.TemporaryDirectory(prefix="gwbench", dir=a.dir) as work:
        for label, path, face, strikes, be, jobs1 in INPUTS:
            r = bench_input(a, work, label, path, face, strikes)
            r["targets"] = {"plain": PLAIN_TARGET, "-be": be, "--jobs=1 -be": jobs1,
                            "peak_rss_mib": RSS_BASE_MIB + r["bloc_bdat_mib"]}
            report["inputs"][label] = r
    if a.json:
        json.dump(report, sys.stdout, indent=1)
        print()
    else:
        table(report)


if __name__ == "__main__":
    main()
