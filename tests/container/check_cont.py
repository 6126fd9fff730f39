#!/usr/bin/python3
"""Holds what list_faces finds in containers against their writers and
against independent readers.

    check_cont.py LIST_FACES

The containers come from mkcont.py and from independent writers (fondu's
ufond and tobin, macutils' binhex, FontForge). The faces' tables are read
at the offsets list_faces gives and compared with the source fonts as
fontTools reads them; every fork found is listed by fontTools'
ResourceReader and compared resource by resource; MacBinary and BinHex
files are unpacked by macunpack and hexbin and their forks compared with
the regions found. Damaged copies must be refused or end with the BinHex
error line. Work files go under $GW_TMP; exits 77 when a font or tool is
missing.
"""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from fontTools.misc.macRes import ResourceReader
from fontTools.ttLib import TTFont
from fontTools import subset
from fontTools.ttLib.tables._c_m_a_p import cmap_format_0

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TOOLS = ("ufond", "tobin", "macunpack", "hexbin", "binhex")

failures = []


def fail(what):
    failures.append(what)
    print("FAIL " + what)


def expect(cond, what):
    if not cond:
        fail(what)
    return cond


def read(path):
    with open(path, "rb") as f:
        return f.read()


def list_faces(lf, path, work):
    """list_faces' lines as a dict; the stream it read is in out['stream']."""
    stream = os.path.join(work, "stream.bin")
    if os.path.exists(stream):
        os.remove(stream)
    p = subprocess.run([lf, path, "--stream", stream], capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("list_faces %s: status %d\n%s" % (path, p.returncode, p.stderr))
    out = {"recognised": False, "what": "", "faces": [], "forks": [], "res": [], "quit": None,
           "unreadable": []}
    for line in p.stdout.splitlines():
        key, _, rest = line.partition(" ")
        if key == "quit":
            out["quit"] = rest
        elif key == "recognised":
            out["recognised"] = rest == "1"
        elif key == "what":
            out["what"] = rest
        elif key == "face":
            d, b, v, place = rest.split(" ", 3)
            out["faces"].append({"dir_off": int(d), "base": int(b), "version": v, "place": place})
        elif key == "fork":
            o, n, place = rest.split(" ", 2)
            out["forks"].append({"off": int(o), "len": int(n), "place": place})
        elif key == "res":
            k, t, i, a, o, n, name = rest.split(" ")
            out["res"].append({"fork": int(k), "type": bytes.fromhex(t), "id": int(i), "attr": int(a),
                               "off": int(o), "len": int(n),
                               "name": None if name == "none" else bytes.fromhex(name)})
        elif key == "unreadable":
            out["unreadable"].append(rest)
    out["stream"] = read(stream) if os.path.exists(stream) else b""
    return out


def tables_at(data, dir_off, base):
    """{tag: bytes} of the sfnt whose directory is at dir_off, offsets from base."""
    (n,) = struct.unpack_from(">H", data, dir_off + 4)
    tabs = {}
    for i in range(n):
        tag, _, off, ln = struct.unpack_from(">4sIII", data, dir_off + 12 + 16 * i)
        tabs[tag.decode("latin-1")] = data[base + off:base + off + ln]
    return tabs


src_cache = {}


def tables_of(src):
    """A font file's tables, or by fontTools those of ("res", path, index),
    an sfnt resource, or ("ttc", path, index), a face of a collection."""
    if isinstance(src, tuple):
        kind, path, i = src
        font = TTFont(path, res_name_or_index=i) if kind == "res" else TTFont(path, fontNumber=i)
        return {tag: font.reader[tag] for tag in font.reader.keys()}
    if src not in src_cache:
        font = TTFont(src)
        src_cache[src] = {tag: font.reader[tag] for tag in font.reader.keys()}
    return src_cache[src]


def check_face_tables(name, out, face, src, but=()):
    got = tables_at(out["stream"], face["dir_off"], face["base"])
    want = dict(tables_of(src))
    for tag in but:
        got.pop(tag, None)
        want.pop(tag, None)
    expect(sorted(got) == sorted(want), "%s: %s: tables %s, not %s" % (name, face["place"], sorted(got), sorted(want)))
    differ = [tag for tag in want if got.get(tag) != want[tag]]
    expect(not differ, "%s: %s: tables %s differ from %s" % (name, face["place"], " ".join(differ), src))


def check_forks_with_fonttools(name, out, work):
    """Every fork found, listed by fontTools' reader, resource by resource."""
    for k, fk in enumerate(out["forks"]):
        data = out["stream"][fk["off"]:fk["off"] + fk["len"]]
        path = os.path.join(work, "fork.tmp")
        with open(path, "wb") as f:
            f.write(data)
        rr = ResourceReader(path)
        want = []
        for t in rr.keys():
            for r in rr[t]:
                nm = None if r.name is None else r.name.encode("mac_roman")
                want.append((t.encode("mac_roman"), r.id, nm, r.attr, r.data))
        rr.close()
        got = [(r["type"], r["id"], r["name"], r["attr"], out["stream"][r["off"]:r["off"] + r["len"]])
               for r in out["res"] if r["fork"] == k]
        expect(sorted(got) == sorted(want),
               "%s: fork %s: resources differ from fontTools' list (%s)"
               % (name, fk["place"], [(g[0], g[1], g[2], g[3], len(g[4])) for g in got]))


def unpack(tool, path, work):
    """The .data and .rsrc forks the independent unpacker writes."""
    d = tempfile.mkdtemp(dir=work)
    subprocess.run([tool, "-3", os.path.abspath(path)], cwd=d, check=True, capture_output=True)
    data = glob.glob(os.path.join(d, "*.data"))
    rsrc = glob.glob(os.path.join(d, "*.rsrc"))
    if len(data) != 1 or len(rsrc) != 1:
        raise SystemExit("%s %s wrote %s" % (tool, path, os.listdir(d)))
    res = read(data[0]), read(rsrc[0])
    shutil.rmtree(d)
    return res


def check_manifest(lf, fix, work):
    with open(os.path.join(fix, "manifest.json")) as f:
        manifest = json.load(f)
    for m in manifest:
        name = m["file"]
        path = os.path.join(fix, name)
        out = list_faces(lf, path, work)
        if not expect(out["recognised"] and out["what"] == m["what"],
                      "%s: found %r, not %r" % (name, out["what"], m["what"])):
            continue
        expect([f["place"] for f in out["faces"]] == [f["place"] for f in m["faces"]],
               "%s: faces %s, not %s" % (name, [f["place"] for f in out["faces"]], [f["place"] for f in m["faces"]]))
        for i, (got, want) in enumerate(zip(out["faces"], m["faces"])):
            expect(got["dir_off"] == want["dir_off"], "%s: %s at %d, not %d" % (name, want["place"], got["dir_off"], want["dir_off"]))
            expect(got["base"] == want.get("base", want["dir_off"]), "%s: %s base %d" % (name, want["place"], got["base"]))
            vword = b"true".hex() if want["version"] == "true" else want["version"]
            expect(got["version"] == vword, "%s: %s version %s" % (name, want["place"], got["version"]))
            if name.endswith(".ttc"):
                # Writing the collection rebuilds head; fontTools reads the
                # face back as it was written.
                check_face_tables(name, out, got, ("ttc", path, i))
                check_face_tables(name, out, got, want["src"], but=("head",))
            else:
                check_face_tables(name, out, got, want["src"])
        expect([(f["place"], f["off"]) for f in out["forks"]] == [(f["place"], f["off"]) for f in m["forks"]],
               "%s: forks %s" % (name, [(f["place"], f["off"]) for f in out["forks"]]))
        for got, want in zip(out["forks"], m["forks"]):
            ref = read(os.path.join(fix, want["bytes"]))
            expect(out["stream"][got["off"]:got["off"] + got["len"]] == ref,
                   "%s: fork %s differs from %s" % (name, got["place"], want["bytes"]))
        check_forks_with_fonttools(name, out, work)
        if name.endswith(".bin") or name.endswith(".hqx"):
            data, rsrc = unpack("macunpack" if name.endswith(".bin") else "hexbin", path, work)
            rk = [f for f in out["forks"] if f["place"].endswith("resource fork")]
            want_rsrc = out["stream"][rk[0]["off"]:rk[0]["off"] + rk[0]["len"]] if rk else b""
            expect(rsrc == want_rsrc, "%s: the unpacked resource fork differs from the region found" % name)
            if name == "font.hqx":
                expect(out["stream"][:len(data)] == data and len(data) > 0,
                       "%s: the unpacked data fork differs from the stream's" % name)
            dk = [f for f in out["forks"] if "data fork" in f["place"]]
            if dk:
                expect(out["stream"][dk[0]["off"]:dk[0]["off"] + dk[0]["len"]] == data,
                       "%s: the unpacked data fork differs from the region found" % name)
            elif not any("data fork" in f["place"] for f in out["faces"]):
                expect(data == b"", "%s: the unpacker found a data fork of %d bytes" % (name, len(data)))
        if name == "fork.rsrc":
            # The old scan stops at the first "true" on a multiple of 4 in the
            # whole 256-byte blocks; here that is the vers text, not the sfnt.
            raw = read(path)
            first = next(i for i in range(0, len(raw) - len(raw) % 256, 4) if raw[i:i + 4] == b"true")
            expect(first < out["faces"][0]["dir_off"] and out["faces"][0]["dir_off"] % 4 == 2,
                   "fork.rsrc: the fixture no longer puts a true ahead of an sfnt at 2 mod 4")
        print("ok %s: %s, %d faces" % (name, out["what"], len(out["faces"])))


def small_font(path):
    """DejaVu Sans cut to printable ASCII with a (1,0) format 0 cmap: what
    ufond takes."""
    f = TTFont(DEJAVU)
    opt = subset.Options()
    opt.name_IDs = ["*"]
    opt.notdef_outline = True
    opt.layout_features = []
    s = subset.Subsetter(opt)
    s.populate(unicodes=range(0x20, 0x7F))
    s.subset(f)
    t = cmap_format_0(0)
    t.platformID, t.platEncID, t.language = 1, 0, 0
    t.cmap = {c: g for c, g in f["cmap"].getBestCmap().items() if c < 256}
    f["cmap"].tables.append(t)
    for tag in ("GPOS", "GSUB", "GDEF", "kern"):
        if tag in f:
            del f[tag]
    f.save(path)


def check_independent(lf, work):
    """Containers from writers other than mkcont.py: every sfnt resource in
    the fork (as fontTools lists it) is a face whose tables are the font's."""
    d = os.path.join(work, "indep")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    small = os.path.join(d, "small.ttf")
    small_font(small)
    made = []
    for opt in ("-dfont", "-macbin", "-res"):
        sub = os.path.join(d, "ufond" + opt)
        os.makedirs(sub)
        subprocess.run(["ufond", opt, small], cwd=sub, check=True, capture_output=True)
        (path,) = glob.glob(os.path.join(sub, "*"))
        made.append(("ufond " + opt, path, small))
    import fontforge
    for src, name in ((small, "ff-small.dfont"), (DEJAVU, "ff-dejavu.dfont")):
        f = fontforge.open(src)
        f.generate(os.path.join(d, name))
        f.close()
        made.append(("FontForge", os.path.join(d, name), None))
    shutil.copy(os.path.join(work, "fix", "fork.ref"), os.path.join(d, "fork.rsrc"))
    subprocess.run(["tobin", "-res", "fork.rsrc"], cwd=d, check=True, capture_output=True)
    made.append(("tobin", os.path.join(d, "fork.rsrc.bin"), None))
    hqx = os.path.join(d, "ufond.hqx")
    with open(hqx, "wb") as f:
        subprocess.run(["binhex", made[1][1]], stdout=f, check=True)
    made.append(("binhex", hqx, small))
    for who, path, src in made:
        name = "%s (%s)" % (os.path.basename(path), who)
        out = list_faces(lf, path, work)
        if not expect(out["recognised"] and len(out["forks"]) == 1, "%s: found %r, forks %s" % (name, out["what"], out["forks"])):
            continue
        fk = out["forks"][0]
        pre = fk["place"]
        fork = out["stream"][fk["off"]:fk["off"] + fk["len"]]
        if path.endswith(".bin") or path.endswith(".hqx"):
            _, rsrc = unpack("macunpack" if path.endswith(".bin") else "hexbin", path, work)
            expect(rsrc == fork, "%s: the unpacked resource fork differs from the region found" % name)
        fpath = os.path.join(work, "fork.tmp")
        with open(fpath, "wb") as f:
            f.write(fork)
        rr = ResourceReader(fpath)
        listed = list(rr.get("sfnt", []))
        rr.close()
        sfnts = sorted(listed, key=lambda r: fork.find(r.data))
        want = ["%s > sfnt id %d%s" % (pre, r.id, "" if r.name is None else " '%s'" % r.name) for r in sfnts]
        expect([f["place"] for f in out["faces"]] == want, "%s: faces %s, not %s" % (name, [f["place"] for f in out["faces"]], want))
        for face, r in zip(out["faces"], sfnts):
            # The writer may rebuild the font (FontForge does): the tables to
            # match are those fontTools reads from the fork; a writer that
            # copies the font must also match the font itself.
            check_face_tables(name, out, face, ("res", fpath, 1 + listed.index(r)))
            if src:
                check_face_tables(name, out, face, src)
        check_forks_with_fonttools(name, out, work)
        print("ok %s: %s, %d faces" % (name, out["what"], len(out["faces"])))


def check_damage(lf, work):
    """Damaged copies of real-size containers: refused, or for BinHex the
    error line; never a crash (this runs under the sanitizers)."""
    fix = os.path.join(work, "fix")
    d = os.path.join(work, "damaged")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)

    def put(name, b):
        p = os.path.join(d, name)
        with open(p, "wb") as f:
            f.write(b)
        return p

    fork = read(os.path.join(fix, "fork.rsrc"))
    map_off = struct.unpack_from(">I", fork, 4)[0]
    tl = map_off + struct.unpack_from(">H", fork, map_off + 24)[0]
    hqx = read(os.path.join(fix, "font.hqx"))
    ttc = read(os.path.join(fix, "two.ttc"))
    mb2 = read(os.path.join(fix, "mb2.bin"))
    ad = read(os.path.join(fix, "ad209._font"))
    ch = 100000   # a character inside the data fork's text
    while hqx[ch:ch + 1] in (b"\r", b"\n"):
        ch += 1
    cases = [
        ("map pointing outside", fork[:4] + struct.pack(">I", len(fork)) + fork[8:], None),
        ("type list looping into itself", fork[:tl + 8] + struct.pack(">H", 0) + fork[tl + 10:], None),
        ("resource length past the end", fork[:-1], None),
        ("MacBinary with a bad CRC", mb2[:124] + bytes([mb2[124] ^ 1]) + mb2[125:], None),
        ("AppleDouble entry past the end", ad[:-1], None),
        ("collection of 3 million faces", ttc[:8] + struct.pack(">I", 3000000) + ttc[12:], None),
        ("BinHex cut short", hqx[:len(hqx) // 2], "broken BinHex: cut short"),
        ("BinHex with a changed character",
         hqx[:ch] + (b"!" if hqx[ch:ch + 1] != b"!" else b"#") + hqx[ch + 1:],
         "broken BinHex: data fork CRC"),
    ]
    for what, b, msg in cases:
        out = list_faces(lf, put("x", b), work)
        if msg:
            expect(out["quit"] == msg, "%s: %r, not the line %r" % (what, out["quit"], msg))
        else:
            expect(out["quit"] is None and not out["recognised"] and not out["faces"],
                   "%s: found %r (%d faces)" % (what, out["what"], len(out["faces"])))
        print("ok damaged: %s" % what)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    lf = os.path.abspath(sys.argv[1])
    if not os.path.exists(DEJAVU) or any(shutil.which(t) is None for t in TOOLS):
        print("skip: DejaVu fonts or fondu/macutils missing")
        sys.exit(77)
    work = os.path.join(os.environ.get("GW_TMP") or tempfile.gettempdir(), "container-check")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    fix = os.path.join(work, "fix")
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "mkcont.py"), fix], check=True)
    check_manifest(lf, fix, work)
    check_independent(lf, work)
    check_damage(lf, work)
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
