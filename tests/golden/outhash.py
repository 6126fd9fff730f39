#!/usr/bin/python3
"""Fingerprints what the converter writes: for each input and mode, the exit
status, the sha256 of standard output and of every file the run leaves.

Inputs: the sample font, the real-font cases made Macintosh-style as the
real-font checks make them, the fuzz seeds and the fuzz regression inputs.
A real font that is not installed is left out.

usage: outhash.py GLYPHWAIN OUT.txt [--opt=--jobs=1 ...]   write the fingerprints
       outhash.py GLYPHWAIN --check EXPECTED.txt [--opt=...] compare with them
"""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(root, "tests", "realfont"))
sys.path.insert(0, os.path.join(root, "tests", "fuzz"))
import mkmac  # noqa: E402
import mkcorpus  # noqa: E402

FONTS = "/usr/share/fonts"
# name, font, face, make_mac options: the real-font checks' cases.
REAL = [
    ("dejavu", "truetype/dejavu/DejaVuSans.ttf", 0, {}),
    ("ipag", "opentype/ipafont-gothic/ipag.ttf", 0, {"junk": 260 - 260 % 4, "cmap03": "force"}),
    ("uming", "truetype/arphic/uming.ttc", 0, {}),
    ("misaki", "truetype/misaki/misaki_gothic.ttf", 0, {"mac_names": True, "junk": 256}),
    ("terminus", "opentype/terminus/terminus-normal.otb", 0, {}),
    ("wqy-zenhei", "truetype/wqy/wqy-zenhei.ttc", 2, {}),
]


def sha(b):
    return hashlib.sha256(b).hexdigest()[:16]


def inputs(work):
    """(name, path) of every input, made in work where needed."""
    yield "sample", os.path.join(root, "samples", "gwsample.mac")
    for name, font, face, opts in REAL:
        src = os.path.join(FONTS, font)
        if not os.path.exists(src):
            continue
        p = os.path.join(work, "real-" + name)
        with open(p, "wb") as f:
            f.write(mkmac.make_mac(src, face=face, **opts))
        yield "real-" + name, p
    for name, data in sorted(mkcorpus.seeds().items()):
        p = os.path.join(work, "seed-" + name)
        with open(p, "wb") as f:
            f.write(data)
        yield "seed-" + name, p
    reg = os.path.join(root, "tests", "fuzz", "regress")
    for txt in sorted(os.listdir(reg)):
        if not txt.endswith(".txt"):
            continue
        name = txt[:-4]
        p = os.path.join(reg, name + ".bin")
        if not os.path.exists(p):
            p = os.path.join(work, "regress-" + name)
            with open(p, "wb") as f:
                f.write(mkcorpus.REGRESS[name]())
        yield "regress-" + name, p


# mode: its options
MODES = {"ttf": [], "be": ["-be"], "bdf": ["-be", "--bdf"]}


def fingerprint(binary, opts, name, path, mode, work):
    out = os.path.join(work, "out")
    os.mkdir(out)
    argv = [binary] + opts + MODES[mode] + [path, os.path.join(out, "o")]
    r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    parts = ["%s %s status=%d stdout=%s" % (name, mode, r.returncode, sha(r.stdout))]
    for f in sorted(os.listdir(out)):
        with open(os.path.join(out, f), "rb") as fh:
            parts.append("%s=%s" % (f, sha(fh.read())))
        os.unlink(os.path.join(out, f))
    os.rmdir(out)
    return " ".join(parts)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("out", nargs="?")
    ap.add_argument("--check")
    ap.add_argument("--opt", action="append", default=[])
    a = ap.parse_args()
    a.opt = [o for o in a.opt if o]
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        lines = []
        for name, path in inputs(work):
            for mode in MODES:
                lines.append(fingerprint(a.binary, a.opt, name, path, mode, work))
    if not a.check:
        with open(a.out, "w") as f:
            f.write("\n".join(lines) + "\n")
        return 0
    with open(a.check) as f:
        want = {l.split(" ", 2)[0] + " " + l.split(" ", 2)[1]: l.rstrip("\n") for l in f if l.strip()}
    bad = 0
    for l in lines:
        key = " ".join(l.split(" ", 2)[:2])
        if key not in want:
            print("not pinned yet: %s" % l)   # an input added since the file was written
        elif want[key] != l:
            print("differs: %s\n   want: %s" % (l, want.get(key)))
            bad += 1
    print("%d runs, %d differ" % (len(lines), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
