#!/usr/bin/python3
"""Pango draws --outline's per-size files of a Geneva-like family (the
tests' Gwtest: proportional, fractional widths, 9 and 12 pixels) at their
sizes, under fontconfig with Debian's no-bitmaps rule on: the ink of each
line must equal bmfview's line of the same text from the bmf file of that
size, so every glyph stands at the bitmap's own advance (one file of all
sizes spaces them by the largest size's).

    check_pango.py GLYPHWAIN BMFVIEW     exit 0 pass, 1 fail, 77 tools missing
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "classic"))
import check_pango as classic_pango  # noqa: E402
import mkclassic  # noqa: E402

TEXT = "The quick brown fox jumps over 0123"
fails = []


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


def fc_env(work, ttf):
    """fontconfig with only ttf, and the rule that refuses bitmap fonts."""
    fonts = os.path.join(work, "fonts")
    os.makedirs(fonts)
    shutil.copy(ttf, fonts)
    conf = os.path.join(work, "fonts.conf")
    with open(conf, "w") as fh:
        fh.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                 "<fontconfig>\n  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n"
                 '  <include ignore_missing="no">%s</include>\n</fontconfig>\n'
                 % (fonts, os.path.join(work, "cache"), classic_pango.NO_BITMAPS))
    env = dict(os.environ, FONTCONFIG_FILE=conf)
    env.pop("FONTCONFIG_PATH", None)
    return env


def main():
    gw, bmfview = sys.argv[1], sys.argv[2]
    if not shutil.which("pango-view") or not os.path.exists(classic_pango.NO_BITMAPS):
        print("skip: pango-view or %s missing" % classic_pango.NO_BITMAPS)
        return 77
    try:
        from fontTools.ttLib import TTFont
    except ImportError as e:
        print("skip: %s" % e)
        return 77
    work = tempfile.mkdtemp(prefix="outline_pango.", dir=os.environ.get("GW_TMP"))
    try:
        suit = os.path.join(work, "gwtest.rsrc")
        res = dict(mkclassic.own_suitcases())["gwtest.rsrc"]
        with open(suit, "wb") as fh:
            fh.write(mkclassic.res_fork(res))
        out = os.path.join(work, "out")
        os.makedirs(out)
        r = subprocess.run([gw, "-be", "--outline", suit, os.path.join(out, "g")],
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail("glyphwain: status %d %s" % (r.returncode, r.stderr[-300:]))
            return 1
        ttfs = {s: os.path.join(out, "g_%d.ttf" % s) for s in (9, 12)}
        # The text's characters that both sizes have.
        have = [set(TTFont(p).getBestCmap()) for p in ttfs.values()]
        text = "".join(c for c in TEXT if all(ord(c) in h for h in have))
        for size, ttf in ttfs.items():
            env = fc_env(os.path.join(work, "fc%d" % size), ttf)
            r = subprocess.run(["fc-list", ":", "family", "scalable"], env=env,
                               capture_output=True, text=True)
            if "Gwtest %d" % size not in r.stdout or "scalable=True" not in r.stdout:
                fail("%s: fontconfig lists %r" % (ttf, r.stdout))
            png = os.path.join(work, "pango_%d.png" % size)
            line = os.path.join(work, "bmfview_%d.png" % size)
            font = "Gwtest %d %dpx" % (size, size)
            err, got = classic_pango.against_bmfview(env, font, text,
                                                     os.path.join(out, "g_%d" % size), bmfview,
                                                     png, line)
            if err:
                fail(err)
            else:
                print("ok %s: %r, %d pixels of ink where bmfview puts them"
                      % (font, text, len(got)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
