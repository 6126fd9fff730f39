#!/usr/bin/python3
"""The lines of the corpus seeds with damaged strikes (mkcorpus.py): a
(2,5) range whose images are shorter than their metrics, a (1,7) range with
an image cut inside its pixels and one cut inside its metrics, and a
strike of bitDepth 3 holding a range of each kind. Each run must print
exactly the lines after "create bmf" given here, and the bitDepth 3 strike
must be written as the same strike at bitDepth 1 is.

usage: damaged_lines.py GLYPHWAIN WORKDIR
"""
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "fuzz"))
import mkcorpus as mc  # noqa: E402


def short(glyphs):
    return ["broken bitmap data: glyph %d: image shorter than its metrics, blank past its end" % g
            for g in glyphs]


CASES = {
    "strike_short_25": ["open for output(bmf-8pt)"] + short([1, 2, 3, 4]) +
                       ["set MIME", "complete"],
    "strike_short_17": ["open for output(bmf-8pt)"] + short([1]) +
                       ["broken bitmap data: glyph 4: image ends inside its metrics or components",
                        "set MIME", "complete"],
    "strike_depth_3": ["open for output(bmf-8pt)", "set MIME", "open for output(bmf-10pt)",
                       "broken bitmap data: strike(bmf-10pt) of bitDepth 3, read as 1 bit",
                       "set MIME", "complete"],
}


def run(binary, work, name, data):
    d = os.path.join(work, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    src = os.path.join(d, "in")
    with open(src, "wb") as f:
        f.write(data)
    r = subprocess.run([binary, "-be", src, os.path.join(d, "o")], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    lines = r.stdout.splitlines()
    return r.returncode, lines[lines.index("create bmf") + 1:] if "create bmf" in lines else lines, d


def main():
    binary, work = sys.argv[1], sys.argv[2]
    seeds = mc.seeds()
    bad = 0
    for name, want in CASES.items():
        st, got, _ = run(binary, work, name, seeds[name])
        if st != 0 or got != want:
            print("%s: status %d, lines:\n  %s\nwant:\n  %s" %
                  (name, st, "\n  ".join(got), "\n  ".join(want)))
            bad = 1
    # The bitDepth 3 strike is the one at bitDepth 1, byte for byte.
    one = mc.in_file(mc.sfnt(mc.with_strikes(mc.base_tables(), mc.DEPTH_3)))
    _, _, d1 = run(binary, work, "depth_1", one)
    d3 = os.path.join(work, "strike_depth_3")
    for f in ("o_8", "o_10"):
        with open(os.path.join(d1, f), "rb") as a, open(os.path.join(d3, f), "rb") as b:
            if a.read() != b.read():
                print("strike_depth_3: %s differs from the strike at bitDepth 1" % f)
                bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
