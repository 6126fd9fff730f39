#!/usr/bin/python3
"""Times what --woff2 adds to a run outside the woff2 library's own calls:
keeping each .ttf's bytes as it is written, and making, writing and
committing the .woff2 beside it.

The library's time is measured inside the --woff2 run itself: a small
library preloaded (LD_PRELOAD) in front of libwoff2enc times each call of
MaxWOFF2CompressedSize and ConvertTTFToWOFF2 the program makes and writes
the total at exit. Each round runs every case plain, then with --woff2, one
after the other. What --woff2 adds to a run is the --woff2 run's time less
the plain run's; the part of it outside the library is that less the
library's time in the run. A case's figure is the median over the rounds
of that part's share of what --woff2 adds (target at most 5%); beside it,
the same part in milliseconds and against the plain run (a second file
written beside each .ttf costs about what the .ttf's own writing does, so
that figure is no target). The cases are classic suitcases
and Terminus OTB under --outline (a file per size and style, each
compressed), and DejaVu Sans and misaki made Macintosh-style (one streamed
.ttf); the large CJK fonts are left out: brotli takes half a minute on each.

    bench/woff2.py GLYPHWAIN [--runs N] [--json]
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
sys.path.insert(0, os.path.join(here, "..", "tests", "realfont"))
import mkclassic  # noqa: E402
import mkmac  # noqa: E402

TARGET = 0.05
FONTS = "/usr/share/fonts"

# The two calls woff2_out.cpp makes, by their mangled names, passed on to
# the real library; their time in nanoseconds goes to $GW_WOFF2_NS at exit.
SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static uint64_t ns;
static uint64_t now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}
size_t _ZN5woff222MaxWOFF2CompressedSizeEPKhm(const uint8_t *d, size_t n)
{
    static size_t (*real)(const uint8_t *, size_t);
    if (!real)
        real = (size_t (*)(const uint8_t *, size_t))dlsym(RTLD_NEXT, __func__);
    const uint64_t t = now();
    const size_t r = real(d, n);
    ns += now() - t;
    return r;
}
int _ZN5woff217ConvertTTFToWOFF2EPKhmPhPm(const uint8_t *d, size_t n, uint8_t *o, size_t *on)
{
    static int (*real)(const uint8_t *, size_t, uint8_t *, size_t *);
    if (!real)
        real = (int (*)(const uint8_t *, size_t, uint8_t *, size_t *))dlsym(RTLD_NEXT, __func__);
    const uint64_t t = now();
    const int r = real(d, n, o, on);
    ns += now() - t;
    return r;
}
__attribute__((destructor)) static void report(void)
{
    const char *p = getenv("GW_WOFF2_NS");
    FILE *f = p ? fopen(p, "w") : NULL;
    if (f) {
        fprintf(f, "%llu\n", (unsigned long long)ns);
        fclose(f);
    }
}
"""


def cases(gw, work):
    """(label, [argv without the option and output, ...]) of each case."""
    out = []
    suits = mkclassic.make_all(os.path.join(work, "suits"))
    out.append(("classic suitcases --outline", [["--outline", "--all-faces", p] for p in suits]))
    term = os.path.join(mkclassic.TERMINUS, "terminus-normal.otb")
    out.append(("terminus --outline", [["--outline", term]]))
    for name, font in (("dejavu", "truetype/dejavu/DejaVuSans.ttf"),
                       ("misaki", "truetype/misaki/misaki_gothic.ttf")):
        p = os.path.join(work, name + ".mac")
        with open(p, "wb") as f:
            f.write(mkmac.make_mac(os.path.join(FONTS, font)))
        out.append((name, [[p]]))
    return out


def timed(gw, runs, opt, out, env=None):
    t = time.perf_counter()
    for argv in runs:
        subprocess.run([gw] + opt + argv + [out], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, env=env)
    return time.perf_counter() - t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("glyphwain")
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--json", action="store_true")
    a = ap.parse_args()
    gw = os.path.abspath(a.glyphwain)
    work = tempfile.mkdtemp(prefix="gw-woff2-bench.")
    try:
        shim = os.path.join(work, "woff2_time.so")
        with open(shim + ".c", "w") as f:
            f.write(SHIM)
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", shim, shim + ".c", "-ldl"],
                       check=True)
        ns_file = os.path.join(work, "ns")
        env = dict(os.environ, LD_PRELOAD=shim, GW_WOFF2_NS=ns_file)
        out = os.path.join(work, "o")
        results = {}
        for label, runs in cases(gw, work):
            ratios, adds, libs, plains = [], [], [], []
            for _ in range(a.runs):
                plain = timed(gw, runs, [], out)
                lib = 0.0
                t = time.perf_counter()
                for argv in runs:
                    subprocess.run([gw, "--woff2"] + argv + [out], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=True, env=env)
                    with open(ns_file) as f:
                        lib += int(f.read()) / 1e9
                woff2 = time.perf_counter() - t
                added = woff2 - lib - plain
                ratios.append(added / (woff2 - plain))
                adds.append(added)
                libs.append(lib)
                plains.append(plain)
            med = statistics.median(ratios)
            results[label] = {"plain_s": statistics.median(plains),
                              "library_s": statistics.median(libs),
                              "outside_s": statistics.median(adds), "share": med,
                              "pass": med <= TARGET}
            if not a.json:
                print("%-28s plain %6.1f ms, woff2 library %7.1f ms, outside it %5.2f ms"
                      " (%+4.0f%% of the plain run): %4.1f%% of what --woff2 adds"
                      " (target <= %d%%) %s"
                      % (label, 1e3 * statistics.median(plains), 1e3 * statistics.median(libs),
                         1e3 * statistics.median(adds),
                         100 * statistics.median(adds) / statistics.median(plains), 100 * med,
                         100 * TARGET, "ok" if med <= TARGET else "OVER"))
        if a.json:
            print(json.dumps(results, indent=1))
        return 0 if all(r["pass"] for r in results.values()) else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
