#!/usr/bin/python3
"""How the library says each fixed input's run and faces ended agrees with
the lines the run prints: the run's error kind is the README's kind for
its last line, and each face's status and kind are those its lines give.

usage: results_check.py GW_RESULTS README.md
"""
import json
import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import outhash  # noqa: E402

MODES = [[], ["-be"], ["-be", "--bdf"], ["--all-faces"], ["--all-faces", "-be", "--bdf"]]


def readme_kinds(path):
    """(pattern, kind) of the README's table of error kinds, in its order."""
    rows, on = [], False
    for line in open(path, encoding="utf-8"):
        if line.startswith("| error line"):
            on = True
            continue
        if on and not line.startswith("|"):
            break
        if on and not line.startswith("|--"):
            text, kind = [c.strip() for c in line.strip().strip("|").split("|")][:2]
            rows.append((text.strip("`"), kind))
    if not rows:
        raise SystemExit("README has no table of error kinds")
    return rows


def kind_of(msg, rows):
    """The kind the README gives the message: the first row whose text, with
    N, X and ... standing for any text, matches the message."""
    for text, kind in rows:
        pat = re.escape(text).replace("N", ".*").replace("X", ".*").replace(r"\.\.\.", ".*")
        if re.fullmatch(pat, msg):
            return kind
    return None


def main():
    tool, readme = sys.argv[1], sys.argv[2]
    rows = readme_kinds(readme)
    bad = []
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        for name, path in outhash.inputs(work):
            for opts in MODES:
                out = subprocess.run([tool] + opts + [path], capture_output=True, text=True)
                r = json.loads(out.stdout)
                what = "%s %s" % (name, " ".join(opts) or "plain")
                last = r["lines"].rstrip("\n").split("\n")[-1]
                msg = last[len("error : "):] if last.startswith("error : ") else ""
                want = kind_of(msg, rows) if msg else "none"
                if want is None:
                    bad.append("%s: %r is in no row of the README's table" % (what, msg))
                elif r["error"] != want:
                    bad.append("%s: run error %s, the README says %s for %r" %
                               (what, r["error"], want, msg))
                faces = r["faces"]
                failed = [f for f in faces if f["status"] == "failed"]
                if "--all-faces" in opts:
                    m = re.fullmatch(r"(\d+) of (\d+) faces failed", msg)
                    if (len(failed) if m else 0) != (int(m.group(1)) if m else 0):
                        bad.append("%s: %d faces failed, the last line %r" % (what, len(failed), last))
                    for f in failed:
                        line = "error : " + f["message"]
                        if line not in r["lines"].split("\n"):
                            bad.append("%s: face %d's message %r is no line" % (what, f["number"], line))
                elif faces:
                    f = faces[-1]
                    st = "converted" if not msg else "skipped" if f["status"] == "skipped" else "failed"
                    if f["status"] != st or (msg and st == "failed" and
                                             (f["error"] != r["error"] or f["message"] != msg)):
                        bad.append("%s: face %s, the last line %r" % (what, f, last))
                    if not msg and sorted(f["outputs"]) != sorted(r["outputs"]):
                        bad.append("%s: face outputs %s, the run's %s" % (what, f["outputs"], r["outputs"]))
                if r["status"] == 0 and msg:
                    bad.append("%s: status 0 with %r" % (what, last))
    for b in bad:
        print("FAIL: " + b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
