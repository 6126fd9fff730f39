#!/usr/bin/python3
"""Converts every face of every container mkcont.py writes (and of misaki,
with its bitmaps, in each kind of container) and holds the outputs against
those of the same face given as a bare "true" sfnt, in both modes: the same
files with the same bytes and the same lines. Also: the default face, --face
by number and by name, --list, the AppleDouble companion of an empty file,
and files from fondu's ufond and FontForge.

usage: check_convert.py GLYPHWAIN
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "realfont"))
import mkcont  # noqa: E402
import mkmac  # noqa: E402

MISAKI = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"
bad = []


def fail(msg):
    bad.append(msg)
    print("FAIL:", msg)


def run(gw, args, cwd):
    r = subprocess.run([gw] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def outputs(gw, args, work, tag):
    """Status, stdout and {name: sha256} of a run in a fresh folder."""
    d = os.path.join(work, tag)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    st, out = run(gw, args + [os.path.join(d, "o")], d)
    files = {}
    for f in sorted(os.listdir(d)):
        with open(os.path.join(d, f), "rb") as fh:
            files[f] = hashlib.sha256(fh.read()).hexdigest()
    return st, out, files


def bare(data, off, base, work, name):
    """The face at off as a bare "true" sfnt file."""
    _, tables = mkmac.read_sfnt(data, off, base)
    p = os.path.join(work, name)
    with open(p, "wb") as f:
        f.write(mkmac.write_sfnt(b"true", tables))
    return p


def first_true(data):
    """Where a scan of whole 256-byte blocks meets "true" on a multiple of 4."""
    for k in range(0, len(data) // 256 * 256, 4):
        if data[k:k + 4] == b"true":
            return k
    return -1


def same_as_bare(gw, path, face_args, ref, work, what):
    for be in ([], ["-be"]):
        a = outputs(gw, face_args + be + [path], work, "a")
        b = outputs(gw, be + [ref], work, "b")
        if a != b:
            fail("%s %s: %s / %s" % (what, " ".join(be) or "plain", a[:2], b[:2]))


def check_file(gw, path, faces, work, decoded=None):
    """faces: (dir_off, base, version) in --list order; decoded: the bytes
    the offsets refer to, when not the file itself (BinHex)."""
    with open(path, "rb") as f:
        data = f.read()
    stream = decoded if decoded is not None else data
    name = os.path.basename(path)
    st, out = run(gw, ["--list", path], work)
    lines = out.splitlines()
    if st != 0 or len(lines) < len(faces):
        fail("%s: --list status %d, %d lines for %d faces" % (name, st, len(lines), len(faces)))
    refs = [bare(stream, off, base, work, "ref%d" % i) for i, (off, base, _) in enumerate(faces)]
    for i in range(len(faces)):
        same_as_bare(gw, path, ["--face=%d" % (i + 1)], refs[i], work, "%s --face=%d" % (name, i + 1))
    hit = first_true(data) if decoded is None else -1
    want = next((i for i, f in enumerate(faces) if f[0] == hit), None)
    if want is None:
        want = next((i for i, f in enumerate(faces) if f[2] == "true"), 0)
    same_as_bare(gw, path, [], refs[want], work, "%s default face" % name)


def binhex_streams(path, work):
    """The forks hexbin decodes, data fork then resource fork."""
    d = os.path.join(work, "hx")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    subprocess.run(["hexbin", "-3", os.path.abspath(path)], cwd=d, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = rsrc = b""
    for f in os.listdir(d):
        with open(os.path.join(d, f), "rb") as fh:
            b = fh.read()
        if f.endswith(".rsrc"):
            rsrc = b
        elif f.endswith(".data"):
            data = b
    return data + rsrc


def misaki_set(work):
    """misaki, Macintosh style with its bitmaps, in a fork, a dfont, a
    MacBinary II, an AppleDouble and BinHex; and a fork where a 00 01 00 00
    face with a stray "true" in a name comes ahead of it."""
    mac = mkmac.make_mac(MISAKI)
    fork, at = mkcont.res_fork([(b"FOND", 1, "Misaki", 0, mkcont.fond(1, [(0, 0, 128)])),
                                (b"sfnt", 128, "Misaki", 0, mac)])
    dfont, dat = mkcont.res_fork([(b"sfnt", 128, "Misaki", 0, mac)], dfont=True)
    mb, _, rs = mkcont.macbinary("Misaki", b"", fork, 2)
    ad = mkcont.apple(True, [(9, 50, mkcont.FINDER_INFO), (2, 82, fork)])
    hqx = mkcont.binhex("Misaki", b"", fork)
    # An earlier 00 01 00 00 face whose name table holds "true" aligned.
    _, tables = mkmac.read_font(MISAKI)
    early = mkmac.write_sfnt(b"\0\1\0\0", [(t, b"xxtruetrue" * 4 if t == "name" else b)
                                          for t, b in tables])
    two, at2 = mkcont.res_fork([(b"sfnt", 127, "Early", 0, early), (b"sfnt", 128, "Misaki", 0, mac)])
    out = []
    for name, b, faces in (("misaki.rsrc", fork, [(at[1], at[1], "true")]),
                           ("misaki.dfont", dfont, [(dat[0], dat[0], "true")]),
                           ("misaki.bin", mb, [(rs + at[1], rs + at[1], "true")]),
                           ("misaki._ad", ad, [(82 + at[1], 82 + at[1], "true")]),
                           ("misaki.hqx", hqx, None),
                           ("misaki-two.rsrc", two, [(at2[0], at2[0], "00010000"),
                                                     (at2[1], at2[1], "true")])):
        p = os.path.join(work, name)
        with open(p, "wb") as f:
            f.write(b)
        out.append((p, faces, at[1]))
    return out


def main():
    gw = os.path.abspath(sys.argv[1])
    if not os.path.exists(MISAKI) or not shutil.which("hexbin"):
        print("skipped: misaki or macutils missing")
        return 77
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        fx = os.path.join(work, "fx")
        subprocess.run([sys.executable, os.path.join(here, "mkcont.py"), fx], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(fx, "manifest.json")) as f:
            manifest = json.load(f)
        for e in manifest:
            p = os.path.join(fx, e["file"])
            faces = [(f["dir_off"], f.get("base", f["dir_off"]), f["version"]) for f in e["faces"]]
            decoded = binhex_streams(p, work) if e["what"] == "BinHex" else None
            check_file(gw, p, faces, work, decoded)
            print("%s: %d faces" % (e["file"], len(faces)))
        for p, faces, fork_off in misaki_set(work):
            if faces is None:   # BinHex: the face lies in the decoded resource fork
                stream = binhex_streams(p, work)
                faces = [(fork_off, fork_off, "true")]
                check_file(gw, p, faces, work, stream)
            else:
                check_file(gw, p, faces, work)
            print("%s: %d faces" % (os.path.basename(p), len(faces)))

        # By name: the PostScript name and the full name reach their faces.
        suit = os.path.join(fx, "suitcase3.dfont")
        with open(suit, "rb") as f:
            data = f.read()
        e = next(x for x in manifest if x["file"] == "suitcase3.dfont")
        for want, src in (("DejaVuSans-Bold", "Bold"), ("DejaVu Sans Oblique", "Oblique")):
            i = next(k for k, f in enumerate(e["faces"]) if f["src"].endswith(src + ".ttf"))
            f = e["faces"][i]
            ref = bare(data, f["dir_off"], f["dir_off"], work, "byname")
            same_as_bare(gw, suit, ["--face=" + want], ref, work, "--face=" + want)
        for args, last in ((["--face=4", suit], "error : no face 4: the file has 3 faces"),
                           (["--face=Nope", suit], "error : no face named 'Nope': the file has 3 faces")):
            st, out = run(gw, args + [os.path.join(work, "x")], work)
            if st != 1 or out.splitlines()[-1:] != [last]:
                fail("%s: status %d, %r" % (args[0], st, out.splitlines()[-1:]))

        # The empty data fork of a suitcase beside its AppleDouble companion.
        comp = os.path.join(work, "comp")
        os.makedirs(comp)
        open(os.path.join(comp, "Misaki"), "wb").close()
        shutil.copy(os.path.join(work, "misaki._ad"), os.path.join(comp, "._Misaki"))
        ref = bare(mkmac.make_mac(MISAKI), 0, 0, work, "plainref")
        same_as_bare(gw, os.path.join(comp, "Misaki"), [], ref, work, "companion ._Misaki")
        os.makedirs(os.path.join(comp, "n", ".AppleDouble"))
        open(os.path.join(comp, "n", "Misaki"), "wb").close()
        shutil.copy(os.path.join(work, "misaki._ad"), os.path.join(comp, "n", ".AppleDouble", "Misaki"))
        same_as_bare(gw, os.path.join(comp, "n", "Misaki"), [], ref, work, "companion .AppleDouble")

        # Files other writers make: fondu's ufond and FontForge.
        others(gw, work)
    print("%d failures" % len(bad))
    return 1 if bad else 0


def others(gw, work):
    from fontTools import subset
    from fontTools.ttLib import TTFont
    d = os.path.join(work, "ufond")
    os.makedirs(d)
    src = os.path.join(d, "Small.ttf")
    opts = subset.Options()
    opts.notdef_outline = True
    f = TTFont(mkcont.REGULAR)
    s = subset.Subsetter(opts)
    s.populate(unicodes=range(0x20, 0x7F))
    s.subset(f)
    # ufond wants a (1,0) format 0 cmap; the converter wants a Unicode one.
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_0, cmap_format_4
    cm = f["cmap"]
    uni = {c: g for c, g in f.getBestCmap().items()}
    t0 = cmap_format_0(0)
    t0.platformID, t0.platEncID, t0.language, t0.cmap = 1, 0, 0, {c: g for c, g in uni.items() if c < 256}
    t4 = cmap_format_4(4)
    t4.platformID, t4.platEncID, t4.language, t4.cmap = 0, 3, 0, uni
    cm.tables = [t4, t0] + [t for t in cm.tables if (t.platformID, t.platEncID) == (3, 1)]
    f.save(src)
    ref = os.path.join(d, "ref.ttf")
    with open(src, "rb") as fh:
        data = fh.read()
    bare(data, 0, 0, d, "ref.ttf")
    for flag in ("-dfont", "-macbin", "-res"):
        sub = os.path.join(d, flag[1:])
        os.makedirs(sub)
        shutil.copy(src, sub)
        subprocess.run(["ufond", flag, "Small.ttf"], cwd=sub, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        made = [x for x in os.listdir(sub) if x != "Small.ttf"]
        if not made:
            fail("ufond %s wrote nothing" % flag)
            continue
        for m in made:
            same_as_bare(gw, os.path.join(sub, m), [], ref, work, "ufond %s %s" % (flag, m))
    try:
        import fontforge
    except ImportError:
        return
    ff = fontforge.open(mkcont.REGULAR)
    p = os.path.join(d, "ff.dfont")
    ff.generate(p)
    st, out = run(gw, [p, os.path.join(d, "ffo")], d)
    if st != 0 or out.splitlines()[-1:] != ["complete"]:
        fail("FontForge dfont: status %d %r" % (st, out.splitlines()[-1:]))


if __name__ == "__main__":
    sys.exit(main())
