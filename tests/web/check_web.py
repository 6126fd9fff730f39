#!/usr/bin/python3
"""The web build against the native command line, in a real browser.

Runs glyphwain.convert and glyphwain.list in headless Chromium on the
sample font, a TrueType suitcase, a BinHex file, a classic suitcase given
as an empty file with its ._ companion, uming (--face=1) and a text file, with no options,
-be --bdf, --all-faces and --outline: every status, output line,
diagnostic, output name, MIME type and output byte must equal what the
native program gives on the same files. Then 20 conversions of uming in a
row in a fresh page must leave the module's heap no larger than 2 did.

usage: check_web.py GLYPHWAIN WEBDIR   (WEBDIR: what tools/web.sh built)
"""
import hashlib
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, here)
for d in ("realfont", "container", "classic"):
    sys.path.insert(0, os.path.join(root, "tests", d))
import page  # noqa: E402
import mkmac  # noqa: E402
import mkcont  # noqa: E402
import mkclassic  # noqa: E402

UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"
OPTION_SETS = [[], ["-be", "--bdf"], ["--all-faces"], ["--outline"]]


def inputs():
    """(case, [(file name, bytes)], options ahead of each set, as File objects)."""
    with open(os.path.join(root, "samples", "gwsample.mac"), "rb") as f:
        yield "sample", [("gwsample.mac", f.read())], [], False
    fork, _ = mkcont.suitcase3()
    yield "ttf suitcase", [("Fonts/DejaVu.dfont", fork)], [], False
    # Decoded through a temporary file, which the page keeps in memory.
    yield "binhex", [("DejaVu.hqx", mkcont.binhex("DejaVu Sans", mkcont.read(mkcont.OBLIQUE), fork))], \
        [], False
    name, res = mkclassic.own_suitcases()[0]
    ad = mkcont.apple(True, [(9, 50, mkcont.FINDER_INFO), (2, 82, mkclassic.res_fork(res))])
    # The companion first: the input is the first file that is not one.
    yield "classic suitcase", [("._Gwtest", ad), ("Gwtest", b"")], [], True
    if os.path.exists(UMING):
        yield "uming", [("uming.mac", mkmac.make_mac(UMING))], ["--face=1"], False
    yield "text", [("notes.txt", b"not a font at all\n")], [], False


def split(text):
    lines = text.decode().split("\n")
    return lines[:-1] if lines and lines[-1] == "" else lines


def native(binary, files, args, work):
    """The program's status, lines, diagnostics and outputs on files."""
    d = tempfile.mkdtemp(dir=work)
    for name, data in files:
        os.makedirs(os.path.dirname(os.path.join(d, name)), exist_ok=True)
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    before = set(os.listdir(d))
    r = subprocess.run([binary] + args, cwd=d, capture_output=True)
    outs = []
    for n in sorted(set(os.listdir(d)) - before):
        p = os.path.join(d, n)
        with open(p, "rb") as f:
            b = f.read()
        try:
            mime = os.getxattr(p, "user.mime_type").decode()
        except OSError:
            mime = None   # a file system without attributes
        outs.append({"name": n, "type": mime, "size": len(b), "sha": hashlib.sha256(b).hexdigest()})
    return {"status": r.returncode, "lines": split(r.stdout), "diagnostics": split(r.stderr),
            "outputs": outs}


def same(what, want, got):
    faults = []
    for k in ("status", "lines", "diagnostics"):
        if want[k] != got.get(k):
            faults.append("%s: %s %r, native %r" % (what, k, got.get(k), want[k]))
    gouts = sorted(got.get("outputs", []), key=lambda o: o["name"])
    if [o["name"] for o in gouts] != [o["name"] for o in want["outputs"]]:
        faults.append("%s: outputs %s, native %s" % (what, [o["name"] for o in gouts],
                                                     [o["name"] for o in want["outputs"]]))
    else:
        for w, g in zip(want["outputs"], gouts):
            if (w["size"], w["sha"]) != (g["size"], g["sha"]):
                faults.append("%s: %s differs (%d bytes, native %d)" % (what, w["name"], g["size"],
                                                                        w["size"]))
            if w["type"] is not None and w["type"] != g["type"]:
                faults.append("%s: %s is %s, native %s" % (what, w["name"], g["type"], w["type"]))
    return faults


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    binary, web = os.path.abspath(sys.argv[1]), sys.argv[2]
    faults = []
    with tempfile.TemporaryDirectory() as work, page.served(web, work) as (url, indir), \
            page.browser() as d:
        cases = list(inputs())
        for k, (case, files, _, _) in enumerate(cases):
            for name, data in files:
                p = os.path.join(indir, str(k), name)
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(data)
        page.open_page(d, url)
        runs = 0
        for k, (case, files, pre, as_file) in enumerate(cases):
            served_files = [(n, "%d/%s" % (k, n)) for n, _ in files]
            inp = next(n for n, _ in files if not os.path.basename(n).startswith("._"))
            want = native(binary, files, ["--list", inp], work)
            got = page.call(d, url, served_files, [], None, as_file)
            if got["lines"] != want["lines"]:
                faults.append("%s: list() %r, native %r" % (case, got["lines"], want["lines"]))
            for opts in OPTION_SETS:
                args = pre + opts
                want = native(binary, files, args + [inp, "out"], work)
                got = page.call(d, url, served_files, args, "out", as_file)
                faults += same("%s %s" % (case, " ".join(args) or "plain"), want, got)
                runs += 1
        print("%d conversions and %d lists, as the native program" % (runs, len(cases)))

        # Memory: each call frees what the one before it used.
        uming = [i for i, c in enumerate(cases) if c[0] == "uming"]
        if uming:
            k = uming[0]
            page.open_page(d, url)
            got = page.call(d, url, [("uming.mac", "%d/uming.mac" % k)], ["--face=1", "-be"], "out",
                            times=20)
            heap = got["heap"]
            print("heap after 2 conversions of uming: %d, after 20: %d" % (heap[1], heap[19]))
            if heap[19] > heap[1]:
                faults.append("the heap grew from %d after 2 conversions to %d after 20" %
                              (heap[1], heap[19]))
    for f in faults:
        print("FAIL " + f)
    if faults:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
