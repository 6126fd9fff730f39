#!/usr/bin/python3
"""Every .ttf with outlines made from the fixed inputs passes ots-sanitize,
the sanitizer every browser runs web fonts through: plain and with
--all-tables.

The inputs are those the golden fingerprints pin. A few are damaged, or
have no outlines, by design; each is named below with why OTS refuses it.

usage: ots_all.py GLYPHWAIN
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import outhash  # noqa: E402

# input: why OTS refuses what it becomes
REFUSED = {
    "real-terminus": "its glyf has no bytes",
    "seed-bitmap_only": "a bitmap-only face has no glyf",
    "seed-classic_only": "a classic family becomes bitmap-only TrueType",
    "seed-cmap_overlap": "its cmap segments overlap and run out of order",
    "regress-hmtx_no_glyphs": "its hmtx has no bytes",
}


def main():
    binary = sys.argv[1]
    if not shutil.which("ots-sanitize"):
        print("SKIP: ots-sanitize not installed")
        return 77
    bad = []
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        for name, path in outhash.inputs(work):
            for opts in ([], ["--all-tables"]):
                out = os.path.join(work, "o")
                subprocess.run([binary] + opts + [path, out], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                if not os.path.exists(out + ".ttf"):
                    continue
                r = subprocess.run(["ots-sanitize", out + ".ttf", os.path.join(work, "s.ttf")],
                                   capture_output=True, text=True)
                os.unlink(out + ".ttf")
                ok = r.returncode == 0
                if ok == (name in REFUSED):
                    why = REFUSED.get(name, (r.stdout + r.stderr).strip().replace("\n", " / "))
                    bad.append("%s %s: %s (%s)" % (
                        name, " ".join(opts) or "plain",
                        "accepted" if ok else "refused", why))
    for b in bad:
        print("FAIL: " + b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
