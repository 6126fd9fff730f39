#!/usr/bin/python3
"""Times the web build against the native program: uming made Mac-style,
converted with -be in headless Chromium (the median of --runs calls of
glyphwain.convert, after one to warm up, each with the bytes in and the
outputs copied out) and natively (the median of --runs runs, with the
default jobs and with --jobs=1, as the page runs); and the size of
glyphwain.wasm, raw and gzipped.

usage: bench/web.py GLYPHWAIN WEBDIR [--runs N]
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
sys.path.insert(0, os.path.join(here, "..", "tests", "realfont"))
import page  # noqa: E402
import mkmac  # noqa: E402

UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"


def native_ms(binary, path, opts, runs, work):
    ms = []
    for _ in range(runs + 1):
        d = tempfile.mkdtemp(dir=work)
        t0 = time.perf_counter()
        subprocess.run([binary] + opts + [path, os.path.join(d, "o")], check=True,
                       stdout=subprocess.DEVNULL)
        ms.append((time.perf_counter() - t0) * 1000)
    return statistics.median(ms[1:])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("glyphwain")
    ap.add_argument("web")
    ap.add_argument("--runs", type=int, default=11)
    a = ap.parse_args()
    wasm = open(os.path.join(a.web, "glyphwain.wasm"), "rb").read()
    print("glyphwain.wasm: %d bytes, %d gzipped (-9)" % (len(wasm), len(gzip.compress(wasm, 9))))
    with tempfile.TemporaryDirectory() as work, page.served(a.web, work) as (url, indir), \
            page.browser() as d:
        src = os.path.join(indir, "uming.mac")
        with open(src, "wb") as f:
            f.write(mkmac.make_mac(UMING))
        page.open_page(d, url)
        r = page.call(d, url, [("uming.mac", "uming.mac")], ["-be"], "out", times=a.runs + 1)
        web = statistics.median(r["ms"][1:])
        jobs = native_ms(os.path.abspath(a.glyphwain), src, ["-be"], a.runs, work)
        one = native_ms(os.path.abspath(a.glyphwain), src, ["--jobs=1", "-be"], a.runs, work)
    print("uming -be: page %.1f ms, native %.1f ms (%.1fx), native --jobs=1 %.1f ms (%.1fx)" %
          (web, jobs, web / jobs, one, web / one))


if __name__ == "__main__":
    main()
