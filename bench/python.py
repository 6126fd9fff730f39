"""The Python module on uming -be, in interleaved rounds (median of
per-round ratios, with the quartiles):

- overhead: glyphwain.convert on the font's bytes, and convert_file on its
  path, against the command line's own run timed inside its process
  (gw_inproc), each the median of a few conversions in a warm process
  into fresh outputs; target at most 1.10;
- the GIL: 4 threads converting at once against the same 4 conversions in
  series; target at least 1.5 times as fast. Each conversion exports its
  strikes on up to 4 threads of its own already; with --jobs=1 it has
  none, and what the threads gain is the GIL's release alone.

Run by bench/python.sh with a Python that imports glyphwain:
    python bench/python.py GW_INPROC [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import glyphwain

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "realfont"))
import mkmac  # noqa: E402

UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"
OPTS = ("-be",)
PER_ROUND = 5          # conversions a round times of each; the first warms up
OVERHEAD_TARGET = 1.10
GIL_TARGET = 1.5


def cli_time(inproc, path, work):
    """The median in-process time of the command line's runs, each into a
    folder of its own (replacing a run's files costs more than writing them)."""
    out = tempfile.mkdtemp(dir=work)
    r = subprocess.run([inproc, str(PER_ROUND)] + list(OPTS) + [path, out],
                       capture_output=True, text=True, check=True)
    shutil.rmtree(out)
    return statistics.median([float(t) for t in r.stdout.split()][1:])


def module_time(call):
    ts = []
    for _ in range(PER_ROUND):
        t = time.perf_counter()
        r = call()
        ts.append(time.perf_counter() - t)
        assert r.status == 0, r.lines
        del r
    return statistics.median(ts[1:])


def gil_ratio(data, opts, n=4):
    """4 conversions in series over the same 4 on 4 threads at once."""
    t = time.perf_counter()
    for _ in range(n):
        glyphwain.convert(data, opts)
    serial = time.perf_counter() - t
    go = threading.Barrier(n + 1)

    def one():
        go.wait()
        glyphwain.convert(data, opts)
    ths = [threading.Thread(target=one) for _ in range(n)]
    for th in ths:
        th.start()
    go.wait()
    t = time.perf_counter()
    for th in ths:
        th.join()
    return serial / (time.perf_counter() - t)


def spread(xs):
    q = statistics.quantiles(xs, n=4)
    return "%.3f (quartiles %.3f to %.3f)" % (statistics.median(xs), q[0], q[2])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("inproc")
    ap.add_argument("--rounds", type=int, default=15)
    a = ap.parse_args()
    if not os.path.exists(UMING):
        raise SystemExit("no %s (fonts-arphic-uming)" % UMING)
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        path = os.path.join(work, "uming.mac")
        with open(path, "wb") as f:
            f.write(mkmac.make_mac(UMING))
        with open(path, "rb") as f:
            data = f.read()
        conv, conv_file, gil, gil1 = [], [], [], []
        for _ in range(a.rounds):
            cli = cli_time(a.inproc, path, work)
            conv.append(module_time(lambda: glyphwain.convert(data, OPTS, "o")) / cli)
            conv_file.append(module_time(lambda: glyphwain.convert_file(path, OPTS, "o")) / cli)
            gil.append(gil_ratio(data, OPTS))
            gil1.append(gil_ratio(data, OPTS + ("--jobs=1",)))
    print("uming -be, %d rounds:" % a.rounds)
    print("  convert over the command line in process:      %s, target <= %.2f"
          % (spread(conv), OVERHEAD_TARGET))
    print("  convert_file over the command line in process: %s, target <= %.2f"
          % (spread(conv_file), OVERHEAD_TARGET))
    print("  4 threads over 4 in series, speed:             %s, target >= %.1f"
          % (spread(gil), GIL_TARGET))
    print("  the same, --jobs=1:                            %s" % spread(gil1))
    ok = (statistics.median(conv) <= OVERHEAD_TARGET and
          statistics.median(conv_file) <= OVERHEAD_TARGET and
          statistics.median(gil) >= GIL_TARGET)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
