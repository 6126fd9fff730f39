#!/usr/bin/python3
"""Converts a Macintosh-style copy of an installed font and checks the
TrueType output, byte by byte against the input and with fontTools,
ots-sanitize and FreeType.

Exit status 0 when every check holds, 1 on the first failure, 77 when the
font is not installed.
"""
import argparse
import importlib
import errno
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkmac  # noqa: E402

SKIP = 77
SUM_MAGIC = 0xB1B0AFBA
TTF_TYPE = b"application/x-truetype"
# The tables the hinting needs, and what it gives: a face with outlines
# carries them whenever it has them.
HINTING = ("LTSH", "VDMX", "cvt ", "fpgm", "hdmx", "prep")
COPIED = ("gasp", "glyf", "hhea", "hmtx", "loca", "maxp", "post",
          "vhea", "vmtx") + HINTING


class Fail(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Fail(what)


def add_args(ap):
    ap.add_argument("bin", help="the converter")
    ap.add_argument("font")
    ap.add_argument("--face", type=int, default=0)
    ap.add_argument("--junk", type=int, default=0, help="bytes ahead of the sfnt")
    ap.add_argument("--cmap03", choices=("add", "force"))
    ap.add_argument("--mac-names", action="store_true",
                    help="add Macintosh name records, Japanese from the font's "
                         "Windows Japanese names or the two options below")
    ap.add_argument("--mac-only-names", action="store_true",
                    help="keep only the Macintosh name records")
    ap.add_argument("--no-os2", action="store_true", help="drop the OS/2 table")
    ap.add_argument("--mac-style", type=lambda v: int(v, 0),
                    help="head's macStyle, as a bold or italic face without OS/2 has it")
    ap.add_argument("--ja-family")
    ap.add_argument("--ja-style")


def convert(a, work, be):
    """Makes the input, runs the converter; returns (input bytes, output base, stdout)."""
    mac = mkmac.make_mac(a.font, a.face, True, a.cmap03, a.mac_names,
                         a.ja_family, a.ja_style, a.junk, a.mac_only_names)
    if a.no_os2 or a.mac_style is not None:
        _, tables = mkmac.read_sfnt(mac, a.junk)
        tables = [(t, b) for t, b in tables if not (a.no_os2 and t == "OS/2")]
        if a.mac_style is not None:
            tables = [(t, b[:44] + struct.pack(">H", a.mac_style) + b[46:] if t == "head" else b)
                      for t, b in tables]
        mac = mkmac.write_sfnt(mkmac.MAC_VERSION, tables, mac[:a.junk])
    inp = os.path.join(work, "in.mac")
    with open(inp, "wb") as f:
        f.write(mac)
    base = os.path.join(work, "out")
    cmd = [a.bin] + (["-be"] if be else []) + [inp, base]
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    lines = r.stdout.splitlines()
    expect(r.returncode == 0, "exit status %d" % r.returncode)
    expect(lines and lines[-1] == "complete",
           "last line %r, stderr %r" % (lines[-1:] or None, r.stderr[-500:]))
    return mac, base, lines


def check_type(path, want):
    try:
        got = os.getxattr(path, "user.mime_type")
    except OSError as e:
        if e.errno in (errno.ENOTSUP, errno.EOPNOTSUPP):
            print("note: no extended attributes here, file type not checked")
            return
        raise Fail("%s has no file type (%s)" % (path, e))
    expect(got == want, "%s: file type %r, want %r" % (path, got, want))


def first_03(cmap):
    """Bytes of the subtable of the first (0,3) record."""
    for p, e, o in mkmac.cmap_records(cmap):
        if (p, e) == (0, 3):
            (ln,) = struct.unpack_from(">H", cmap, o + 2)
            return cmap[o:o + ln]
    raise Fail("input has no (0,3) cmap record")


def keeps_bitmaps(tables, be):
    """Whether the .ttf carries the strikes: always without -be, and with it
    when the face has no outlines (no glyf, or an empty one)."""
    return not be or not tables.get("glyf")


def check_ttf(mac, top, path, be):
    """Checks the TrueType output at path against the input sfnt at top of mac."""
    with open(path, "rb") as f:
        out = f.read()
    _, inp = mkmac.read_sfnt(mac, top)
    src = dict(inp)

    # Which tables, in which order.
    want = ["OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"]
    want += [t for t in ("gasp", "vhea", "vmtx") + HINTING if t in src]
    if keeps_bitmaps(src, be):
        want += [o for i, o in (("bdat", "EBDT"), ("bloc", "EBLC")) if i in src]
    want.sort(key=lambda t: t.encode())

    ver, n, sr, es, rs = struct.unpack_from(">IHHHH", out, 0)
    expect(ver == 0x00010000, "sfnt version %08x" % ver)
    expect(n == len(want), "numTables %d, want %d" % (n, len(want)))
    p = 1 << (n.bit_length() - 1)
    expect((sr, es, rs) == (16 * p, p.bit_length() - 1, 16 * n - 16 * p),
           "searchRange/entrySelector/rangeShift %d/%d/%d" % (sr, es, rs))
    ents = [struct.unpack_from(">4sIII", out, 12 + 16 * i) for i in range(n)]
    tags = [e[0].decode("latin-1") for e in ents]
    expect(tags == want, "directory %s, want %s" % (tags, want))

    # Layout: back to back from the directory's end, zero padding, own lengths.
    pos = 12 + 16 * n
    tbl = {}
    for tag, csum, off, ln in ents:
        tag = tag.decode("latin-1")
        expect(off == pos, "%s at %d, want %d" % (tag, off, pos))
        body = out[off:off + ln]
        padding = out[off + ln:off + mkmac.pad4(ln)]
        expect(padding == b"\0" * (mkmac.pad4(ln) - ln), "%s: padding not zero" % tag)
        tbl[tag] = body
        if tag == "head":
            body = body[:8] + b"\0\0\0\0" + body[12:]
        expect(csum == mkmac.word_sum(body), "%s: directory checksum %08x" % (tag, csum))
        pos += mkmac.pad4(ln)
    expect(len(out) == pos, "file is %d bytes, tables end at %d" % (len(out), pos))
    expect(mkmac.word_sum(out) == SUM_MAGIC, "file sum %08x" % mkmac.word_sum(out))

    # Contents.
    for t in COPIED:
        if t in tbl:
            expect(tbl[t] == src[t], "%s differs from the input" % t)
    for o, i in (("EBDT", "bdat"), ("EBLC", "bloc")):
        if o in tbl:
            expect(tbl[o] == src[i], "%s differs from the input's %s" % (o, i))
    if "OS/2" in src:
        expect(tbl["OS/2"] == src["OS/2"], "OS/2 differs")
    else:
        check_made_os2(tbl["OS/2"], src)
    check_names(tbl["name"], src["name"])
    h = src["head"]
    expect(tbl["head"][:8] == h[:8] and tbl["head"][12:] == h[12:],
           "head differs beyond checkSumAdjustment")
    sub = first_03(src["cmap"])
    expect(tbl["cmap"] == struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub,
           "cmap is not the input's (0,3) subtable under one (3,1) record")
    return tbl


def check_made_os2(os2, src):
    """An OS/2 made for a face without one: its metrics from head and hhea."""
    expect(len(os2) == 86, "made OS/2 of %d bytes" % len(os2))
    ymin, ymax, style = struct.unpack_from(">hxxhH", src["head"], 38)
    asc, desc, gap = struct.unpack_from(">hhh", src["hhea"], 4)
    sel, _, _, t_asc, t_desc, t_gap, w_asc, w_desc = struct.unpack_from(">HHHhhhHH", os2, 62)
    weight, = struct.unpack_from(">H", os2, 4)
    expect((t_asc, t_desc, t_gap) == (asc, desc, gap), "made OS/2: typo line is not hhea's")
    expect(w_asc >= ymax and w_desc >= -ymin,
           "made OS/2: usWin %d/%d clips the box %d..%d" % (w_asc, w_desc, ymin, ymax))
    expect(weight == (700 if style & 1 else 400), "made OS/2: weight %d" % weight)
    expect(bool(sel & 0x20) == bool(style & 1) and bool(sel & 1) == bool(style & 2) and
           bool(sel & 0x40) == (not style & 3), "made OS/2: fsSelection %04x" % sel)


def check_names(out, inp):
    """The input's names are kept; a face without Windows names gets them."""
    src = mkmac.name_records(inp)
    if any(k[0] == 3 for k, _ in src):
        expect(out == inp, "name differs from the input")
        return
    got = dict(mkmac.name_records(out))
    for k, v in src:
        expect(got.get(k) == v, "name record %s lost" % (k,))
    for (pid, eid, lid, nid), v in src:
        if (pid, eid, lid) == (1, 0, 0):
            expect((3, 1, 0x409, nid) in got, "no Windows record for name %d" % nid)


def check_fc_names(inp, out):
    """fontconfig names the output's family and style as it names the input's."""
    def scan(p):
        r = subprocess.run(["fc-scan", "--format", "%{family}|%{style}|%{fullname}", p],
                           capture_output=True, text=True, timeout=60)
        expect(r.returncode == 0, "fc-scan %s: %s" % (p, r.stderr))
        return r.stdout
    a, b = scan(inp), scan(out)
    expect(a == b, "fc-scan: %r, the input %r" % (b, a))


def check_tools(path, tbl, nstrikes, made_os2=False):
    """fontTools, ots-sanitize and FreeType read the output."""
    import freetype
    from fontTools.ttLib import TTFont
    empty_glyf = len(tbl["glyf"]) == 0
    if empty_glyf:
        # Both tools refuse a zero-length glyf, as they do for the source font.
        print("note: glyf is empty, fontTools and ots-sanitize not run")
    else:
        f = TTFont(path, checkChecksums=2)
        for t in f.keys():
            f[t]   # decompiles, and checks the checksum on reading
        if made_os2:
            # As fontTools reads it back: what Windows clips by, and how it
            # groups the styles.
            os2, head = f["OS/2"], f["head"]
            expect(os2.usWinAscent >= head.yMax and os2.usWinDescent >= -head.yMin,
                   "made OS/2: usWin %d/%d clips the box %d..%d" % (
                       os2.usWinAscent, os2.usWinDescent, head.yMin, head.yMax))
            bold, italic = head.macStyle & 1, head.macStyle & 2
            want = (1 if italic else 0) | (32 if bold else 0) | (0 if bold or italic else 64)
            expect((os2.usWeightClass, os2.fsSelection & 0x61) == (700 if bold else 400, want),
                   "made OS/2: weight %d fsSelection %04x for macStyle %04x" % (
                       os2.usWeightClass, os2.fsSelection, head.macStyle))
        best = f.getBestCmap()
        expect(best, "fontTools finds no Unicode cmap")
        f.close()
        with tempfile.TemporaryDirectory() as d:
            r = subprocess.run(["ots-sanitize", path, os.path.join(d, "s.ttf")],
                               capture_output=True, text=True, timeout=300)
        expect(r.returncode == 0, "ots-sanitize: %s%s" % (r.stdout, r.stderr))
    # ots drops bitmaps silently; FreeType tells whether the strikes survived.
    face = freetype.Face(path)
    expect(face.num_fixed_sizes == nstrikes,
           "FreeType sees %d strikes, want %d" % (face.num_fixed_sizes, nstrikes))


def strike_count(mac, top):
    _, tables = mkmac.read_sfnt(mac, top)
    bloc = dict(tables).get("bloc")
    return struct.unpack_from(">I", bloc, 4)[0] if bloc else 0


def lacking(font, *modules):
    """Why a check cannot run here (the font or a module is missing), or None."""
    if not os.path.exists(font):
        return "%s not installed" % font
    for m in modules:
        try:
            importlib.import_module(m)
        except ImportError as e:
            return str(e)
    return None


def run(a, be, more=None):
    """Converts, checks the TrueType file and hands the rest to more()."""
    why = lacking(a.font)
    if why:
        print("SKIP: " + why)
        return SKIP
    with tempfile.TemporaryDirectory(dir=os.environ.get("GW_TMP")) as work:
        try:
            mac, base, lines = convert(a, work, be)
            ttf = base + ".ttf"
            tbl = check_ttf(mac, a.junk, ttf, be)
            _, tables = mkmac.read_sfnt(mac, a.junk)
            keeps = keeps_bitmaps(dict(tables), be)
            check_tools(ttf, tbl, strike_count(mac, a.junk) if keeps else 0,
                        "OS/2" not in dict(tables))
            check_type(ttf, TTF_TYPE)
            if a.mac_only_names:
                sfnt = os.path.join(work, "in.sfnt")   # fontconfig reads no data ahead of it
                with open(sfnt, "wb") as f:
                    f.write(mac[a.junk:])
                check_fc_names(sfnt, ttf)
            if more:
                more(a, mac, base, lines)
        except Fail as e:
            print("FAIL: %s: %s" % (os.path.basename(a.font), e))
            return 1
    print("ok")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    add_args(ap)
    ap.add_argument("--be", action="store_true", help="convert with -be")
    a = ap.parse_args()
    return run(a, a.be)


if __name__ == "__main__":
    sys.exit(main())
