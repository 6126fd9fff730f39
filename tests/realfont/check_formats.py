#!/usr/bin/python3
"""Stores a real strike in every index and image format (mkstrikes.py),
converts the Macintosh-style font with -be and checks every glyph record
against a reading of the strikes apart from the converter's, which FreeType
confirms on the same tables under EBDT/EBLC. Converted without -be, the
strikes must come through whole.

Exit status 0 when every check holds, 1 on the first failure, 77 when the
font or a tool is not installed.
"""
import argparse
import io
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkmac  # noqa: E402
import mkstrikes  # noqa: E402
import strikes_ref  # noqa: E402
from check_ttf import SKIP, lacking, Fail, expect  # noqa: E402


def run(bin_, inp, base, be):
    r = subprocess.run([bin_] + (["-be"] if be else []) + [inp, base],
                       capture_output=True, text=True, timeout=120)
    lines = r.stdout.splitlines()
    # A sanitizer's report: its verdict and the frames in the converter.
    err = [x.strip() for x in r.stderr.splitlines() if "ERROR" in x or "/src/" in x][:4]
    expect(r.returncode == 0 and lines[-1:] == ["complete"],
           "exit %d, last lines %s, stderr %s" % (r.returncode, lines[-3:],
                                                  err or repr(r.stderr[-300:])))
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bin")
    ap.add_argument("font")
    ap.add_argument("--ppem", type=int, default=32)
    ap.add_argument("--glyphs", type=int, default=400)
    ap.add_argument("--win-names", action="store_true",
                    help="names from the Windows English records only")
    ap.add_argument("--widen", type=int, default=1, help="glyphs this many times wider")
    a = ap.parse_args()
    why = lacking(a.font, "freetype", "fontTools.ttLib")
    if why:
        print("SKIP: " + why)
        return SKIP
    import freetype
    from fontTools.ttLib import TTFont
    mac, std = mkstrikes.make(a.font, a.ppem, a.glyphs, win_names=a.win_names,
                              widen=a.widen)
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        try:
            std_path = os.path.join(work, "std.ttf")
            inp = os.path.join(work, "in.mac")
            for p, d in ((std_path, std), (inp, mac)):
                with open(p, "wb") as f:
                    f.write(d)
            font = TTFont(io.BytesIO(std))
            strikes = strikes_ref.decode(font)
            for s in strikes:
                print("strike %d: bitDepth %d, index/image formats %s" % (
                    s.ppem_y, s.depth, " ".join("%d/%d" % p[:2] for p in s.pairs)))
            n, boxed = strikes_ref.freetype_agrees(std_path, strikes)
            print("FreeType agrees on %d glyph images (%d of them on box and advances only)"
                  % (n, boxed))

            be_dir = os.path.join(work, "be")
            os.mkdir(be_dir)
            lines = run(a.bin, inp, os.path.join(be_dir, "out"), True)
            n = strikes_ref.check_files(font, strikes, os.path.join(be_dir, "out"), lines)
            print("%d glyph records checked" % n)

            # Without -be the strikes travel as they are, and FreeType finds them.
            plain = os.path.join(work, "plain")
            os.mkdir(plain)
            run(a.bin, inp, os.path.join(plain, "out"), False)
            with open(os.path.join(plain, "out.ttf"), "rb") as f:
                _, tables = mkmac.read_sfnt(f.read())
            src = dict(mkmac.read_sfnt(mac)[1])
            got = dict(tables)
            expect(got.get("EBDT") == src["bdat"] and got.get("EBLC") == src["bloc"],
                   "EBDT/EBLC of the output are not the input's bdat/bloc")
            n = freetype.Face(os.path.join(plain, "out.ttf")).num_fixed_sizes
            expect(n == len(strikes), "FreeType sees %d strikes in the output" % n)
        except Fail as e:
            print("FAIL: %s" % e)
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
