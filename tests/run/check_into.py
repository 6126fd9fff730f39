#!/usr/bin/python3
"""--into=DIR on a tree of fixtures: nested folders, a suitcase whose fork
is in ._X, one in .AppleDouble/X, a zip unpacked with its __MACOSX, an
orphan ._X, a text file, an empty file, a file whose one face fails and
one of whose faces fail. Every file's outputs and lines are those of a
single --all-faces run of it (the text and empty files' line aside), with
--jobs=1 and --jobs=8 alike; the report parses and agrees; the summary
counts; companions are no inputs; names of two files that would collide
are settled in input order; an input is never an output; the output
folder inside the input is not walked; --quiet; the bar under a
pseudo-terminal and not on a pipe; and a run ended by SIGINT keeps the
files done, leaves nothing of those being converted, and reports them.

usage: check_into.py GLYPHWAIN
"""
import hashlib
import json
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
for d in ("container", "classic", "realfont"):
    sys.path.insert(0, os.path.join(root, "tests", d))
import mkclassic  # noqa: E402
import mkcont  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans"
UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"
SAMPLE = os.path.join(root, "samples", "gwsample.mac")
bad = []


def fail(msg):
    bad.append(msg)
    print("FAIL:", msg)


def read(p):
    with open(p, "rb") as f:
        return f.read()


def write(p, b):
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "wb") as f:
        f.write(b)


def tree_files(top):
    """{path below top: sha256} of every file under top."""
    out = {}
    for d, _, fs in os.walk(top):
        for f in fs:
            p = os.path.join(d, f)
            out[os.path.relpath(p, top)] = hashlib.sha256(read(p)).hexdigest()
    return out


def run(gw, args, cwd):
    r = subprocess.run([gw] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r.returncode, r.stdout.decode("utf-8", "replace").splitlines(), \
        r.stderr.decode("utf-8", "replace").splitlines()


def fork_ad(fork):
    return mkcont.apple(True, [(9, 50, mkcont.FINDER_INFO), (2, 82, fork)])


def fixtures(top, work):
    """Writes the tree; returns the R of each input in input order."""
    dj = mkcont.as_true(read(DEJAVU + ".ttf"))
    djb = mkcont.as_true(read(DEJAVU + "-Bold.ttf"))
    two = mkcont.res_fork([(b"sfnt", 128, None, 0, dj), (b"sfnt", 129, None, 0, djb)])[0]
    gwtest = mkclassic.res_fork(mkclassic.own_suitcases()[0][1])
    otto = b"OTTO" + read(DEJAVU + "-Oblique.ttf")[4:]
    write(top + "/OS 9/Geneva", gwtest)
    write(top + "/OS 9/Sample", read(SAMPLE))
    write(top + "/Suitcase", b"")                       # its fork in ._Suitcase
    write(top + "/._Suitcase", fork_ad(two))
    write(top + "/net/Times", b"")                      # in .AppleDouble/Times
    write(top + "/net/.AppleDouble/Times", fork_ad(gwtest))
    write(top + "/net/.AppleDouble/.Parent", fork_ad(b""))
    write(top + "/orphans/._Lost", fork_ad(two))        # no Lost beside it
    write(top + "/readme.txt", b"Fonts for the studio's true type setting.\n" * 4)
    write(top + "/empty", b"")
    write(top + "/deep/a/b/broken", mkcont.res_fork([(b"sfnt", 128, None, 0, otto)])[0])
    write(top + "/deep/a/partly", mkcont.res_fork([(b"sfnt", 128, None, 0, dj),
                                                   (b"sfnt", 129, None, 0, otto)])[0])
    z = os.path.join(work, "Mac.zip")
    with zipfile.ZipFile(z, "w") as f:
        f.writestr("Mac/Times", b"")
        f.writestr("Mac/Gw", read(SAMPLE))
        f.writestr("__MACOSX/Mac/._Times", fork_ad(gwtest))
        f.writestr("__MACOSX/Mac/._Gw", fork_ad(b""))
    with zipfile.ZipFile(z) as f:
        f.extractall(os.path.join(top, "zip"))
    return ["OS 9/Geneva", "OS 9/Sample", "Suitcase", "deep/a/b/broken", "deep/a/partly",
            "empty", "net/Times", "orphans/._Lost", "readme.txt", "zip/Mac/Gw", "zip/Mac/Times"]


def by_file(lines):
    """{R: its lines} of a run's stdout, and the two last lines."""
    files, cur = {}, None
    for l in lines[:-2]:
        if l.startswith("file "):
            cur = l[5:]
            files[cur] = []
        else:
            files[cur].append(l)
    return files, lines[-2:]


def singles(gw, top, rels, work, opts=()):
    """Each file's --all-faces run alone: {R: (status, lines, {output: sha})}."""
    out = {}
    for rel in rels:
        d = os.path.join(work, "one")
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(os.path.dirname(os.path.join(d, rel)), exist_ok=True)
        st, lines, _ = run(gw, list(opts) + ["--all-faces", os.path.join(top, rel), os.path.join(d, rel)], work)
        out[rel] = (st, lines, tree_files(d))
    return out


def check_tree(gw, work):
    top = os.path.join(work, "Fonts")
    rels = fixtures(top, work)
    want = singles(gw, top, rels, work)
    runs = {}
    for jobs in ("1", "8"):
        out = os.path.join(work, "out" + jobs)
        rep = os.path.join(work, "rep%s.json" % jobs)
        st, lines, err = run(gw, ["--jobs=" + jobs, "--into=" + out, "--report=" + rep, top], work)
        runs[jobs] = (st, lines, err, tree_files(out), read(rep))
    for k, what in enumerate(("status", "lines", "stderr", "outputs")):
        if runs["1"][k] != runs["8"][k]:
            fail("--jobs=1 and --jobs=8: %s differ" % what)
    if json.loads(runs["1"][4].replace(b"out1", b"out8")) != json.loads(runs["8"][4]):
        fail("--jobs=1 and --jobs=8: reports differ")
    st, lines, err, files, rep = runs["8"]
    got, last = by_file(lines)
    if list(got) != rels:
        fail("inputs %r, not %r" % (list(got), rels))
    exp_files = {}
    for rel in rels:
        st1, lines1, files1 = want[rel]
        mine = {"empty": ["empty fork"], "readme.txt": ["no font"]}.get(rel, lines1)
        if got.get(rel) != mine:
            fail("%s: lines %r, alone %r" % (rel, got.get(rel, [])[-2:], mine[-2:]))
        exp_files.update(files1)
    if files != exp_files:
        fail("outputs %s, alone %s" % (sorted(files), sorted(exp_files)))
    if [f for f in files if f.startswith("deep/a/b/")]:
        fail("the failing file left outputs")
    if last != ["converted 8 of 11 files (1 partly, 1 empty forks, 1 with no font, 1 failed)",
                "error : 2 of 11 files failed or converted partly"] or st != 1:
        fail("ends %r, status %d" % (last, st))
    if err != ["glyphwain: %s/empty: empty file; its fonts may have been in a resource fork that "
               "was lost in copying (looked for ._empty, .AppleDouble/empty and __MACOSX/\u2026/._empty)"
               % top]:
        fail("stderr %r" % err)
    # The report against the single runs.
    r = json.loads(rep)
    status = {"OS 9/Geneva": "converted", "deep/a/b/broken": "failed", "deep/a/partly": "partly",
              "empty": "empty fork", "readme.txt": "no font"}
    kinds = {"OS 9/Geneva": "classic", "OS 9/Sample": "TrueType", "Suitcase": "TrueType",
             "empty": "empty fork", "readme.txt": "no font", "net/Times": "classic"}
    if [f["file"] for f in r["files"]] != rels or r["total"] != 11 or r["ended"] != "error" or \
            (r["converted"], r["partly"], r["empty_forks"], r["no_font"], r["failed"]) != (8, 1, 1, 1, 1):
        fail("report counts %r" % {k: v for k, v in r.items() if k != "files"})
    for f in r["files"]:
        rel = f["file"]
        st1, lines1, files1 = want[rel]
        outs = sorted(os.path.relpath(p, os.path.join(work, "out8")) for p in f["outputs"])
        if outs != sorted(files1):
            fail("report %s: outputs %r, alone %r" % (rel, outs, sorted(files1)))
        if f["status"] != status.get(rel, "converted") or f["kind"] != kinds.get(rel, f["kind"]):
            fail("report %s: %s %s" % (rel, f["status"], f["kind"]))
        if f["line"] != got[rel][-1]:
            fail("report %s: last line %r" % (rel, f["line"]))
        for fc in f["faces"]:
            head = "face %d: %s" % (fc["number"], fc["name"])
            if head not in lines1:
                fail("report %s: no line %r alone" % (rel, head))
            seg = lines1[lines1.index(head) + 1:]
            nxt = [i for i, l in enumerate(seg) if l.startswith("face %d: " % (fc["number"] + 1))]
            seg = seg[:nxt[0]] if nxt else seg[:-1]
            if fc["line"] != seg[-1] or (fc["status"] == "failed") != seg[-1].startswith("error : "):
                fail("report %s face %d: %r / %r" % (rel, fc["number"], fc["line"], seg[-1]))
    # --quiet: each file's first and last line.
    st, qlines, _ = run(gw, ["--quiet", "--into=" + os.path.join(work, "q"), top], work)
    want_q = []
    for rel in rels:
        want_q += ["file " + rel, got[rel][-1]]
    if qlines != want_q + last:
        fail("--quiet: %r" % qlines[:6])
    # The output folder inside the input is not walked, on a run again either.
    inside = os.path.join(top, "zz-out")
    for k in range(2):
        st, l2, _ = run(gw, ["--quiet", "--into=" + inside, top], work)
        if by_file(l2)[0].keys() != set(rels) or by_file(l2)[1] != last:
            fail("run %d into the input folder: %r" % (k, l2[-2:]))
    shutil.rmtree(inside)
    print("tree: %d files, as alone, jobs 1 and 8 alike" % len(rels))
    return top


def check_names(gw, work):
    """Two files of one base name: the second's faces take -2; an output
    that is another input is refused, and that input stays."""
    a, b = os.path.join(work, "n1", "Sample"), os.path.join(work, "n2", "Sample")
    write(a, read(SAMPLE))
    write(b, read(SAMPLE))
    out = os.path.join(work, "nout")
    st, lines, _ = run(gw, ["-be", "--into=" + out, a, b], work)
    files = tree_files(out)
    alone = singles(gw, os.path.dirname(a), ["Sample"], work, ["-be"])["Sample"][2]
    want = dict(alone)
    want.update({k.replace("Regular", "Regular-2"): v for k, v in alone.items()})
    if st != 0 or files != want:
        fail("collision: %s / %s" % (sorted(files), sorted(want)))
    # w/S's .ttf would be w/S-GlyphwainSample-Regular.ttf, an input.
    w = os.path.join(work, "w")
    write(w + "/S", read(SAMPLE))
    victim = w + "/S-GlyphwainSample-Regular.ttf"
    write(victim, b"keep")
    st, lines, err = run(gw, ["--into=" + w, w + "/S", victim], work)
    if read(victim) != b"keep" or "error : out-file(ttf) is the inp-file" not in lines or st != 1:
        fail("an input as output: %r %r" % (lines[-3:], err))
    if "glyphwain: %s: is the input file, not overwritten" % victim not in err:
        fail("an input as output: stderr %r" % err)
    print("names: collisions settled in order, an input never written")


def check_bar(gw, top, work):
    """The bar on a pseudo-terminal's stderr, erased at the end, drawn at
    most ten times a second; nothing of it on a pipe."""
    out = os.path.join(work, "bar")
    m, s = pty.openpty()
    t0 = time.time()
    p = subprocess.Popen([gw, "-be", "--bdf", "--jobs=2", "--into=" + out, top], stdout=subprocess.PIPE,
                         stderr=s)
    os.close(s)
    seen = b""
    while True:
        r, _, _ = select.select([m], [], [], 5)
        if not r:
            break
        try:
            chunk = os.read(m, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    p.stdout.read()
    p.wait()
    took = time.time() - t0
    os.close(m)
    draws = seen.count(b" files, ")
    if draws == 0 or b"\r\x1b[K" not in seen[seen.rindex(b" files, "):] or draws > 10 * took + 2:
        fail("bar on a terminal: %d draws in %.2fs, ends %r" % (draws, took, seen[-40:]))
    if b"/11 files, " not in seen:
        fail("bar: no count of the files in %r" % seen[:200])
    shutil.rmtree(out)
    r = subprocess.run([gw, "--into=" + out, top], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if b"\r" in r.stderr or b"\x1b" in r.stderr or b"\x1b" in r.stdout:
        fail("bar on a pipe: %r" % r.stderr[:80])
    print("bar: %d draws in %.2fs on a terminal, none on a pipe" % (draws, took))


def check_signal(gw, work):
    """SIGINT amid the conversion of large files: the files done keep their
    outputs and are reported, the others leave nothing."""
    if not os.path.exists(UMING):
        print("signal: skipped, no uming")
        return
    top = os.path.join(work, "big")
    os.makedirs(top)
    for k in range(8):
        os.symlink(UMING, os.path.join(top, "u%d" % k))
    out, rep = os.path.join(work, "sigout"), os.path.join(work, "sig.json")
    alone = singles(gw, top, ["u0"], work, ["-be", "--bdf"])["u0"][2]
    p = subprocess.Popen([gw, "-be", "--bdf", "--jobs=2", "--into=" + out, "--report=" + rep, top],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Once the first file's outputs are there, a few files are done and two are under way.
    for _ in range(2000):
        if os.path.isdir(out) and any(f.endswith(".ttf") and ".tmp" not in f for f in os.listdir(out)):
            break
        time.sleep(0.005)
    time.sleep(0.3)
    p.send_signal(signal.SIGINT)
    p.wait()
    if p.returncode != -signal.SIGINT:
        fail("signal: status %d" % p.returncode)
    r = json.loads(read(rep))
    done = [f["file"] for f in r["files"]]
    files = tree_files(out)
    want = {}
    for d in done:
        want.update({k.replace("u0", d, 1): v for k, v in alone.items()})
    if r["ended"] != "interrupted" or not done or len(done) == 8 or files != want:
        fail("signal: done %r, files %d, want %d" % (done, len(files), len(want)))
    print("signal: %d of 8 files done and kept, nothing else left" % len(done))


def main():
    gw = os.path.abspath(sys.argv[1])
    if not os.path.exists(DEJAVU + ".ttf"):
        print("skipped: DejaVu missing")
        return 77
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        top = check_tree(gw, work)
        check_names(gw, work)
        check_bar(gw, top, work)
        check_signal(gw, work)
    print("%d failures" % len(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
