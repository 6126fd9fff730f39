#!/usr/bin/python3
"""Classic suitcases through the built glyphwain, end to end.

Every bmf file a `-be` run writes is read back here and held against fondu's
BDF of the same font: per glyph the code (the suitcase's own Mac code taken
through the family's charset), ink box, pixels and whole-pixel advance. The
run's lines, the file names, the header's names and the bmf layout are
checked on the way, and bmfview must accept every file.

    check_e2e.py MODE GLYPHWAIN BMFVIEW [--sheets DIR]
      suitcases   every suitcase of mkclassic.py, every classic face
      containers  a suitcase in MacBinary, BinHex and AppleDouble, and a fork
                  that holds an sfnt face beside classic families
      broken      damaged NFNTs and FONDs: warnings or one error line, no
                  stray files, nothing from the sanitizers
      early       FONTs that end one word short, as the system fonts of
                  1984-85 do, with and without a FOND, against fondu
      asfound     suitcases as they come: FontForge's bitmap .dfont with
                  its stub NFNTs, a Chicago-like family with its symbols at
                  0x11-0x14 and 0xF0 (against fondu and FreeType), and
                  families without a name
    exit 0 pass, 1 fail, 77 tools missing. --sheets keeps PNG contact sheets
    of the Terminus files there, to look at.
"""
import argparse
import errno
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "fuzz"))
import check_classic  # noqa: E402
import mkclassic  # noqa: E402
import mkcorpus  # noqa: E402
import ttf_read  # noqa: E402

MAGIC = 0x7C42653B
FREE = 0xFFFFFFFF
REC_CONSTS = (1234567.0, 1234568.0)
STYLE_WORDS = ("Bold", "Italic", "Underline", "Outline", "Shadow", "Condensed", "Extended")
# fondu writes no glyph for NUL, tab and return; the NFNT reader below
# stands in for it there.
FONDU_SKIPS = check_classic.FONDU_SKIPS
# The converter takes Mac Roman from Apple's table, as Python does, and the
# other charsets from glibc, which differs from Python's (Apple's later)
# Mac Cyrillic in one place: accepted, as check_classic.py says.
GLIBC = {("mac_cyrillic", 0xFF): 0xA4}
# A sanitizer report must not pass for the converter's own status 1.
SAN_ENV = {"ASAN_OPTIONS": "exitcode=86:detect_leaks=1",
           "UBSAN_OPTIONS": "exitcode=86:halt_on_error=1:print_stacktrace=1"}

fails = []
# FontForge and fc-scan open the .ttf files too (the suitcases mode).
READERS = []


def fail(msg):
    fails.append(msg)
    print("FAIL " + msg)


def expect(ok, msg):
    if not ok:
        fail(msg)
    return ok


# --- Running ------------------------------------------------------------------

class Run:
    def __init__(self, argv, r):
        self.argv, self.rc = argv, r.returncode
        self.out = r.stdout.decode("utf-8", "replace")
        self.err = r.stderr.decode("utf-8", "replace")
        self.lines = self.out.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        self.last = self.lines[-1] if self.lines else ""

    def what(self):
        return "%s: status %d, last line %r%s" % (
            " ".join(os.path.basename(a) for a in self.argv), self.rc, self.last,
            ", stderr " + self.err.strip()[:2000] if self.err else "")


def run(argv):
    env = dict(os.environ)
    for k, v in SAN_ENV.items():
        env[k] = (env[k] + ":" if env.get(k) else "") + v
    return Run(argv, subprocess.run(argv, capture_output=True, env=env))


def ended_well(r, label):
    """A run that said "complete" as its last line, and nothing on stderr."""
    return expect(r.rc == 0 and r.last == "complete" and not r.err and
                  all(l == "complete" or not l.startswith("error") for l in r.lines),
                  "%s: %s" % (label, r.what()))


def ended_in_error(r, label, pattern):
    # Standard error may say why, in the program's own lines, and no more.
    other = [l for l in r.err.splitlines() if not l.startswith("glyphwain: ")]
    return expect(r.rc == 1 and re.fullmatch("error : " + pattern, r.last) and not other,
                  "%s: want an error line /%s/, got %s" % (label, pattern, r.what()))


def ended_cleanly(r, label):
    """Either ending, as a damaged input may have: and one only. Standard
    error holds the program's own lines, if any (a face without strikes
    under -be says its .ttf stays)."""
    ok = (r.rc == 0 and r.last == "complete") or (r.rc == 1 and r.last.startswith("error : "))
    ends = sum(1 for l in r.lines if l == "complete" or l.startswith("error : "))
    other = [l for l in r.err.splitlines() if not l.startswith("glyphwain: ")]
    return expect(ok and ends == 1 and not other, "%s: %s" % (label, r.what()))


def bmf_files(out):
    """The files of a -be run but its .ttf ones."""
    return sorted(n for n in os.listdir(out) if not n.endswith(".ttf"))


def read_file(path):
    with open(path, "rb") as fh:
        return fh.read()


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


# --- Reading -------------------------------------------------------------------

def read_bmf(path):
    """The header and glyphs of a bmf file, checking its layout on the way:
    {family, style, size, slots, glyphs: {code: (hadv, vadv, box, rows)}}."""
    with open(path, "rb") as fh:
        d = fh.read()
    name = os.path.basename(path)
    bad = []
    magic, H, lf, ls = struct.unpack_from(">IIHH", d, 0)
    if magic != MAGIC or H != 38 + lf + ls or len(d) < H:
        raise ValueError("%s: header magic %08x length %d names %d/%d" % (name, magic, H, lf, ls))
    mask, size, const = struct.unpack_from(">HHH", d, 22)
    if d[12:22] != bytes(10) or d[28:36] != bytes(8) or const != 0x0300:
        bad.append("reserved header bytes or constant")
    if d[36 + lf] != 0 or d[H - 1] != 0:
        bad.append("names not ended with a zero byte")
    family, style = d[36:36 + lf], d[37 + lf:37 + lf + ls]
    nslots = mask + 1
    if nslots & mask:
        bad.append("%d hash slots, not a power of two" % nslots)
    area = H + 8 * nslots
    slots = {}
    for s in range(nslots):
        off, code, res = struct.unpack_from(">IHH", d, H + 8 * s)
        if off == FREE:
            if (code, res) != (0, 0):
                bad.append("free slot %d not zeroed" % s)
            continue
        if res:
            bad.append("slot %d reserved bytes" % s)
        if code in slots:
            bad.append("code %04x in two slots" % code)
        # The slot a lookup reaches first: the hash, then linear probing.
        probe, h = 0, ((code * 8) ^ (code >> 2)) & mask
        while (h + probe) & mask != s:
            probe += 1
        for p in range(probe):
            if struct.unpack_from(">I", d, H + 8 * ((h + p) & mask))[0] == FREE:
                bad.append("code %04x not reachable from its hash" % code)
                break
        slots[code] = off
    glyphs = {}
    pos = area
    for code in sorted(slots):
        off = slots[code]
        if off != pos:
            bad.append("code %04x: record at %d, not %d (records in code order)" % (code, off, pos))
            pos = off
        c1, c2, l, t, r, b, ha, va = struct.unpack_from(">ffhhhhff", d, off)
        if (c1, c2) != REC_CONSTS:
            bad.append("code %04x: record constants %r" % (code, (c1, c2)))
        pos = off + 24
        rows = []
        if r >= l:
            rb = (r - l + 2) // 2
            for y in range(b - t + 1):
                px = []
                for x in range(r - l + 1):
                    byte = d[pos + y * rb + x // 2]
                    v = byte & 0x0F if x % 2 else byte >> 4
                    if v not in (0, 7):
                        bad.append("code %04x: pixel level %d" % (code, v))
                    px.append("#" if v else ".")
                rows.append("".join(px))
            pos += (b - t + 1) * rb
        glyphs[code] = (ha, va, (l, t, r, b) if r >= l else None, rows)
    tail = d[pos:]
    return {"family": family, "style": style, "size": size, "slots": nslots, "glyphs": glyphs,
            "tail": tail, "bad": bad}


def nfnt_glyphs(d):
    """{Mac code: (advance, ink box, ink rows)} of an NFNT/FONT, read here
    for the codes fondu leaves out; held against fondu for the others."""
    w = struct.unpack_from(">13h", d, 0)
    ftype, first, last, kern, n_desc, frh = w[0] & 0xFFFF, w[1], w[2], w[4], w[5], w[7]
    owt = (w[8] & 0xFFFF) | (n_desc << 16 if n_desc > 0 else 0)
    ascent, rb = w[9], 2 * w[12]
    n = last - first + 3
    loc = struct.unpack_from(">%dH" % n, d, 26 + frh * rb)
    ow_at = 16 + 2 * owt
    # Not the end entry, which the early system fonts lack.
    ow = struct.unpack_from(">%dH" % (n - 2), d, ow_at)
    wid = struct.unpack_from(">%dH" % n, d, ow_at + 2 * n) if ftype & 2 else None
    out = {}
    for i in range(n - 2):
        if ow[i] == 0xFFFF:
            continue
        rows = ["".join("#" if d[26 + y * rb + x // 8] >> (7 - x % 8) & 1 else "."
                        for x in range(loc[i], loc[i + 1])) for y in range(frh)]
        adv = (wid[i] + 128) >> 8 if wid else ow[i] & 0xFF
        box, cut = check_classic.ink_box(rows, kern + (ow[i] >> 8), -ascent)
        out[first + i] = (adv, box, cut)
    return out


def fond_ents(d):
    """(size, style, id) of a FOND's association table."""
    n = (struct.unpack_from(">H", d, 52)[0] + 1) & 0xFFFF
    return [struct.unpack_from(">HHh", d, 54 + 6 * i) for i in range(n)]


def codec_of(fam_id, name=None):
    # The pictorial families are known by name, whatever their script.
    if name in ("Symbol", "Zapf Dingbats"):
        return {"Symbol": "symbol", "Zapf Dingbats": "dingbats"}[name]
    script = 0 if fam_id < 16384 else 1 + (fam_id - 16384) // 512
    return {0: "mac_roman", 7: "mac_cyrillic"}.get(script)   # None: no charset


def uni(code, codec):
    return GLIBC.get((codec, code), check_classic.codec_uni(code, codec))


def style_text(style):
    words = [w for b, w in enumerate(STYLE_WORDS) if style >> b & 1]
    return " ".join(words) or "Regular"


def bmf_name(size, style):
    return "out_%d" % size + ("_" + style_text(style).replace(" ", "") if style & 0x7F else "")


def fondu_name(family, size, style):
    # fondu keeps the family's ASCII letters, spaces left out.
    family = "".join(ch for ch in family if ord(ch) < 0x80 and ch != " ")
    return "%s%s-%d.bdf" % (family, style_text(style).replace(" ", "") if style & 0x7F else "",
                            size)


class Suitcase:
    """What a suitcase holds, as fontTools' resource reader and fondu see it."""

    def __init__(self, path, work):
        from fontTools.misc.macRes import ResourceReader
        self.path = path
        rr = ResourceReader(path)
        fonts = {}
        for t in ("NFNT", "FONT"):
            for res in (rr[t] if t in rr.types else []):
                fonts.setdefault(res.id, res.data)
        self.sfnts = [(res.id, res.name) for res in rr["sfnt"]] if "sfnt" in rr.types else []
        self.families = []
        for res in rr["FOND"]:
            ents = [(s, st, rid) for s, st, rid in fond_ents(res.data) if s and rid in fonts]
            if ents:
                self.families.append({"name": res.name, "id": res.id,
                                      "codec": codec_of(res.id, res.name),
                                      "ents": [(s, st, rid, fonts[rid]) for s, st, rid in ents]})
        rr.close()
        self.fondu = fresh_dir(os.path.join(work, "fondu." + os.path.basename(path)))
        subprocess.run(["fondu", os.path.abspath(path)], cwd=self.fondu, capture_output=True)
        self.bdfs = {}

    def bdf(self, family, size, style):
        name = fondu_name(family, size, style)
        if name not in self.bdfs:
            p = os.path.join(self.fondu, name)
            self.bdfs[name] = check_classic.read_bdf(p) if os.path.exists(p) else None
        return self.bdfs[name]


def want_glyphs(suit, fam, size, style, data, label):
    """{Unicode: (advance, box, rows)} the file of one font must hold."""
    theirs = suit.bdf(fam["name"], size, style)
    if theirs is None:
        fail("%s: fondu wrote no %s" % (label, fondu_name(fam["name"], size, style)))
        return None
    own = nfnt_glyphs(data)
    for c in sorted(set(own) | set(theirs)):
        if c in FONDU_SKIPS:
            continue
        if own.get(c) != theirs.get(c):
            fail("%s: the test's NFNT reading and fondu's differ at 0x%02X: %s / %s" % (
                label, c, own.get(c), theirs.get(c)))
            break
    mac = dict(theirs)
    mac.update({c: g for c, g in own.items() if c in FONDU_SKIPS})
    return check_classic.by_unicode(mac, fam["codec"], uni)


def check_file(path, fam, size, style, want, label):
    """One bmf file against the glyphs it must hold; returns its slot
    count, its number of codes and its glyphs."""
    try:
        b = read_bmf(path)
    except (ValueError, struct.error, IndexError) as e:
        fail("%s: unreadable: %s" % (label, e))
        return None
    for m in b["bad"][:5]:
        fail("%s: %s" % (label, m))
    want_family = check_classic_name(fam["name"])
    expect((b["family"], b["style"], b["size"]) == (want_family, style_text(style).encode(), size),
           "%s: header %r %r size %d, want %r %r %d" % (label, b["family"], b["style"], b["size"],
                                                       want_family, style_text(style), size))
    expect(b["tail"] == b"", "%s: %d bytes behind the last record" % (label, len(b["tail"])))
    got = b["glyphs"]
    if set(got) != set(want):
        fail("%s: codes only in the bmf %s, only fondu's %s" % (
            label, ["%04X" % c for c in sorted(set(got) - set(want))][:8],
            ["%04X" % c for c in sorted(set(want) - set(got))][:8]))
    bad = 0
    for c in sorted(set(got) & set(want)):
        ha, va, box, rows = got[c]
        adv, wbox, wrows = want[c]
        if round(ha) != adv or va != size or box != wbox or rows != wrows:
            bad += 1
            if bad <= 3:
                fail("%s U+%04X: adv %s/%s box %s %s, fondu's adv %d box %s %s" % (
                    label, c, ha, va, box, rows, adv, wbox, wrows))
    if bad > 3:
        fail("%s: %d glyphs differ" % (label, bad))
    return b["slots"], len(got), got


def check_classic_name(name):
    u = name.encode("mac_roman").split(b"\0")[0].decode("mac_roman")
    while len(u.encode("utf-8")) > 255:
        u = u[:-1]
    return u.encode("utf-8")


def bmfview_accepts(bmfview, path, label):
    r = run([bmfview, "-q", path])
    expect(r.rc == 0 and not r.out and not r.err, "%s: bmfview -q: %s" % (label, r.what()))


def check_face(gw, bmfview, suit, inp, face_no, fam, work, label):
    """-be --face=N of one classic family, and the same run without -be.
    Returns the files written."""
    out = fresh_dir(os.path.join(work, "out"))
    r = run([gw, "-be", "--face=%d" % face_no, inp, os.path.join(out, "out")])
    ended_well(r, label)
    expect(not any(l.startswith("broken bitmap data") for l in r.lines),
           "%s: warned: %s" % (label, [l for l in r.lines if l.startswith("broken")][:3]))
    want_files = {bmf_name(s, st): (s, st, data) for s, st, rid, data in fam["ents"]}
    files = sorted(n for n in os.listdir(out) if not n.endswith(".ttf"))
    expect(files == sorted(want_files),
           "%s: wrote %s, want %s" % (label, files, sorted(want_files)))
    be_ttfs = {n: read_file(os.path.join(out, n)) for n in os.listdir(out) if n.endswith(".ttf")}
    counts, written = [], []
    for name in files:
        if name not in want_files:
            continue
        size, style, data = want_files[name]
        lab = "%s %s" % (label, name)
        path = os.path.join(out, name)
        written.append(path)
        want = want_glyphs(suit, fam, size, style, data, lab)
        if want is None:
            continue
        got = check_file(path, fam, size, style, want, lab)
        if got:
            counts.append(got[:2])
            # The missing-glyph image is the one after lastChar's.
            last = struct.unpack_from(">h", data, 4)[0]
            expect(last == 255 or uni(last + 1, fam["codec"]) not in got[2],
                   "%s: the missing glyph went out as code 0x%02X" % (lab, last + 1))
        bmfview_accepts(bmfview, path, lab)
    # One hash size for the whole run: the smallest power of two that holds
    # the strike with the most codes.
    if counts:
        most = max(n for _, n in counts)
        slots = 1
        while slots < most:
            slots *= 2
        got_slots = sorted({s for s, _ in counts})
        expect(got_slots == [slots],
               "%s: hash slots %s, want %d for all" % (label, got_slots, slots))
    # Without -be the TrueType files alone, the same as beside the bmf files.
    out2 = fresh_dir(os.path.join(work, "out_nobe"))
    r = run([gw, "--face=%d" % face_no, inp, os.path.join(out2, "out")])
    ended_well(r, label + " without -be")
    check_ttfs(suit, fam, out2, label)
    ttfs = {n: read_file(os.path.join(out2, n)) for n in os.listdir(out2)}
    expect(ttfs == be_ttfs, "%s: the .ttf files of -be differ from those without it" % label)
    print("ok %s: %d files" % (label, len(written) + len(ttfs)))
    return written


def check_ttfs(suit, fam, out, label):
    """The .ttf files of a family in out: one per style, each strike's
    glyphs those of fondu's BDF of its font, through FreeType and fontTools."""
    styles = ttf_read.styles_of(fam["ents"])
    files = sorted(os.listdir(out))
    expect(files == ttf_read.ttf_files("out", fam["ents"]),
           "%s without -be: wrote %s, want %s" % (label, files,
                                                  ttf_read.ttf_files("out", fam["ents"])))
    for st, sizes in styles.items():
        name = os.path.basename(ttf_read.ttf_name("out", st))
        path = os.path.join(out, name)
        if not os.path.exists(path):
            continue
        lab = "%s %s" % (label, name)
        want = {}
        for s, est, rid, data in fam["ents"]:
            if est & 0x7F == st and s in sizes and s not in want:
                want[s] = want_glyphs(suit, fam, s, est, data, lab) or {}
        ttf_read.check_file(path, want, fam["name"], st, False, lab, fail)
        try:
            mime = os.getxattr(path, "user.mime_type")
        except OSError as e:
            # Only a file system without extended attributes excuses none.
            mime = None if e.errno in (errno.ENOTSUP, errno.EOPNOTSUPP) else repr(e)
        expect(mime in (None, b"application/x-truetype"), "%s: MIME type %r" % (lab, mime))
        if READERS:
            ttf_read.fontforge_opens(path, sizes, lab, fail)
            ttf_read.fc_scan(path, fam["name"], st, sizes, lab, fail)


def list_lines(gw, inp, label):
    r = run([gw, "--list", inp])
    if not expect(r.rc == 0 and not r.err, "%s --list: %s" % (label, r.what())):
        return []
    return r.lines


def check_list(lines, suit, n_sfnt, label):
    """The --list lines: the sfnt faces, then one per FOND family in order."""
    expect(len(lines) == n_sfnt + len(suit.families),
           "%s --list: %d lines, want %d: %s" % (label, len(lines), n_sfnt + len(suit.families),
                                                 lines))
    for i, fam in enumerate(suit.families):
        n = n_sfnt + 1 + i
        sizes = " ".join(str(s) + ("/" + style_text(st) if st else "")
                         for s, st, _, _ in fam["ents"])
        pat = (r"%d: .*FOND id %d '%s', offset \d+, classic bitmap font, '%s', bitmap sizes %s"
               % (n, fam["id"], re.escape(fam["name"]), re.escape(fam["name"]), re.escape(sizes)))
        line = lines[n - 1] if n - 1 < len(lines) else ""
        expect(re.fullmatch(pat, line), "%s --list line %d: %r, want /%s/" % (label, n, line, pat))


# --- Modes ---------------------------------------------------------------------

def mode_suitcases(a, work):
    READERS.append(True)
    mode_symbol(a, work)
    suits = mkclassic.make_all(os.path.join(work, "suits"))
    if not any("Terminus" in os.path.basename(p) for p in suits):
        fail("no Terminus suitcase made: %s" % suits)
    for path in suits:
        label = os.path.basename(path)
        suit = Suitcase(path, work)
        expect(suit.families, "%s: no families" % label)
        check_list(list_lines(a.gw, path, label), suit, 0, label)
        for i, fam in enumerate(suit.families):
            files = check_face(a.gw, a.bmfview, suit, path, i + 1, fam, work,
                               "%s face %d" % (label, i + 1))
            if "Terminus" in label:
                sheets(a, files, work)
        # Without --face, the first classic face: the same files as --face=1.
        outs = []
        for opt in (["--face=1"], []):
            out = fresh_dir(os.path.join(work, "out%d" % len(outs)))
            r = run([a.gw, "-be"] + opt + [path, os.path.join(out, "out")])
            ended_well(r, "%s -be %s" % (label, opt))
            outs.append({n: read_file(os.path.join(out, n)) for n in os.listdir(out)})
        expect(outs[0] == outs[1], "%s: the default face's files differ from --face=1's" % label)
        out = fresh_dir(os.path.join(work, "out_nobe"))
        r = run([a.gw, path, os.path.join(out, "out")])
        ended_well(r, label + " without -be")
        expect(sorted(os.listdir(out)) == ttf_read.ttf_files("out", suit.families[0]["ents"]),
               "%s without -be: wrote %s" % (label, os.listdir(out)))


def mode_symbol(a, work):
    """Families named Symbol and Zapf Dingbats, whatever their script, map
    through Apple's tables: a (3,1) cmap and ISO10646 BDF files, each glyph
    fondu's of its code; the Symbol's alpha (0x61) at U+03B1."""
    cases = [("Symbol", 23, "symbol", 0x61, 0x03B1),
             ("Zapf Dingbats", 16384 + 512 * 6 + 9, "dingbats", 0x21, 0x2701)]
    for name, fam_id, codec, code, want_u in cases:
        rng = mkclassic.random.Random(9)
        chars = mkclassic.random_chars(rng, range(0x20, 0x100), 8, 2)
        chars[code] = (["##..", "#.#.", "#..#", "#.#.", "##..", "#...", "#...", "#...",
                        "....", "...."], 0, 5, None)
        res = [("NFNT", 2300, None, mkclassic.nfnt(chars, 0x20, 0xFF, 8, 2)),
               ("FOND", fam_id, name, mkclassic.fond(fam_id, [(10, 0, 2300)]))]
        d = fresh_dir(os.path.join(work, "symbol"))
        path = os.path.join(d, "symbol.rsrc")
        with open(path, "wb") as fh:
            fh.write(mkclassic.res_fork(res))
        suit = Suitcase(path, work)
        fam = suit.families[0]
        expect(fam["codec"] == codec, "%s: codec %s" % (name, fam["codec"]))
        out = fresh_dir(os.path.join(work, "out"))
        r = run([a.gw, "--bdf", path, os.path.join(out, "out")])
        ended_well(r, name)
        expect(not [l for l in r.lines if "no converter" in l], "%s: %s" % (name, r.lines))
        expect(sorted(os.listdir(out)) == ["out.ttf", "out_10.bdf"],
               "%s: wrote %s" % (name, os.listdir(out)))
        want = want_glyphs(suit, fam, 10, 0, res[0][3], name) or {}
        theirs = suit.bdf(name, 10, 0) or {}
        expect(want.get(want_u) == theirs.get(code) and want_u in want,
               "%s: U+%04X is not fondu's 0x%02X" % (name, want_u, code))
        ttf = os.path.join(out, "out.ttf")
        ttf_read.check_file(ttf, {10: want}, name, 0, False, name, fail)
        import freetype
        face = freetype.Face(ttf)
        expect(face.charmap.encoding == freetype.FT_ENCODING_UNICODE and
               face.get_char_index(want_u) != 0,
               "%s: FreeType finds no U+%04X" % (name, want_u))
        head = open(os.path.join(out, "out_10.bdf"), encoding="latin-1").read()
        expect('CHARSET_REGISTRY "ISO10646"' in head, "%s: BDF not ISO10646" % name)
        got = check_classic.read_bdf(os.path.join(out, "out_10.bdf"))
        expect(got == want, "%s: the BDF's glyphs differ at %s" % (
            name, sorted(c for c in set(got) | set(want) if got.get(c) != want.get(c))[:8]))
        ttf_read.fontforge_opens(ttf, [10], name, fail)
        ttf_read.fc_scan(ttf, name, 0, [10], name, fail)
        print("ok %s: %d glyphs through Apple's table" % (name, len(want)))


def sheets(a, files, work):
    """A contact sheet of every Terminus file: bmfview must draw it."""
    for path in files:
        png = os.path.join(a.sheets or work, "terminus_%s.png" % os.path.basename(path))
        r = run([a.bmfview, "-q", "--sheet=" + png, path])
        if expect(r.rc == 0 and not r.err, "bmfview --sheet %s: %s" % (path, r.what())):
            with open(png, "rb") as fh:
                expect(fh.read(8) == b"\x89PNG\r\n\x1a\n", "%s: not a PNG" % png)


def apple_double(fork, fork_at):
    """An AppleDouble file: Finder info, then the resource fork at fork_at."""
    hdr = struct.pack(">II16sH", 0x00051607, 0x00020000, bytes(16), 2)
    finfo_at = len(hdr) + 24
    hdr += struct.pack(">III", 9, finfo_at, fork_at - finfo_at)
    hdr += struct.pack(">III", 2, fork_at, len(fork))
    finfo = b"FFILDMOV" + bytes(fork_at - finfo_at - 8)
    return hdr + finfo + fork


def mode_containers(a, work):
    suits = os.path.join(work, "suits")
    os.makedirs(suits)
    name, res = mkclassic.own_suitcases()[0]
    base = os.path.join(suits, name)
    fork = mkclassic.res_fork(res)
    with open(base, "wb") as fh:
        fh.write(fork)
    suit = Suitcase(base, work)
    c = os.path.join(work, "cont")
    os.makedirs(c)
    shutil.copy(base, os.path.join(c, "gw"))
    subprocess.run(["tobin", "-res", "gw"], cwd=c, check=True, capture_output=True)
    made = [("MacBinary (tobin)", os.path.join(c, "gw.bin"))]
    hqx = os.path.join(c, "gw.hqx")
    with open(hqx, "wb") as fh:
        subprocess.run(["binhex", os.path.join(c, "gw.bin")], stdout=fh, check=True)
    made.append(("BinHex (binhex)", hqx))
    # AppleDouble beside an empty data fork: where older copyfile and the
    # kernel put the fork, and netatalk's place for the companion.
    for at, sub, comp in ((82, "ad82", "._gw"), (3810, "ad3810", "._gw"),
                          (82, "netatalk", ".AppleDouble/gw")):
        d = os.path.join(c, sub)
        os.makedirs(os.path.dirname(os.path.join(d, comp)), exist_ok=True)
        open(os.path.join(d, "gw"), "wb").close()
        with open(os.path.join(d, comp), "wb") as fh:
            fh.write(apple_double(fork, at))
        made.append(("AppleDouble %s at %d" % (comp, at), os.path.join(d, "gw")))
    made.append(("AppleDouble file itself", os.path.join(c, "ad82", "._gw")))
    for label, path in made:
        check_list(list_lines(a.gw, path, label), suit, 0, label)
        for i, fam in enumerate(suit.families):
            check_face(a.gw, a.bmfview, suit, path, i + 1, fam, work, "%s face %d" % (label, i + 1))
    mixed(a, work, res, suit)


def mixed(a, work, res, plain):
    """A fork with a tiny TrueType beside the classic families, the sfnt
    listed in the first family's FOND as its size-0 member."""
    tiny = mkcorpus.sfnt(mkcorpus.base_tables())
    out_res = []
    for t, rid, name, data in res:
        if t == "FOND" and rid == plain.families[0]["id"]:
            data = mkclassic.fond(rid, fond_ents(data) + [(0, 0, 128)])
            out_res.append(("sfnt", 128, "Seed", tiny))
        out_res.append((t, rid, name, data))
    fork = mkclassic.res_fork(out_res)
    d = fresh_dir(os.path.join(work, "mixed"))
    path = os.path.join(d, "mixed.rsrc")
    with open(path, "wb") as fh:
        fh.write(fork)
    subprocess.run(["tobin", "-res", "mixed.rsrc"], cwd=d, check=True, capture_output=True)
    suit = Suitcase(path, work)
    expect(len(suit.sfnts) == 1 and len(suit.families) == 2, "mixed: fixture %s" % suit.sfnts)
    for label, inp in (("sfnt + classic", path), ("sfnt + classic in MacBinary",
                                                  os.path.join(d, "mixed.rsrc.bin"))):
        lines = list_lines(a.gw, inp, label)
        check_list(lines, suit, 1, label)
        expect(lines and re.fullmatch(r"1: .*sfnt id 128 'Seed', offset \d+, version true, "
                                      r"'Seed' 'Regular', 10 glyphs, bitmap sizes none", lines[0]),
               "%s --list line 1: %r" % (label, lines[:1]))
        # The default face is the sfnt: a TrueType file, and no bmf.
        out = fresh_dir(os.path.join(work, "out"))
        r = run([a.gw, inp, os.path.join(out, "out")])
        ended_well(r, label + " default face")
        expect(os.listdir(out) == ["out.ttf"], "%s: wrote %s" % (label, os.listdir(out)))
        if os.path.exists(os.path.join(out, "out.ttf")):
            from fontTools.ttLib import TTFont
            f = TTFont(os.path.join(out, "out.ttf"), checkChecksums=2)
            expect(f["maxp"].numGlyphs == 10, "%s: out.ttf has %d glyphs" % (
                label, f["maxp"].numGlyphs))
        # -be on that sfnt, which has no strikes, points at the classic faces.
        out = fresh_dir(os.path.join(work, "out"))
        for opt in ([], ["--face=1"]):
            r = run([a.gw, "-be"] + opt + [inp, os.path.join(out, "out")])
            ended_in_error(r, "%s -be %s" % (label, opt),
                           r".*\(the file's classic bitmap fonts are faces 2, 3\)")
            expect(not [n for n in os.listdir(out) if n != "out.ttf"],
                   "%s -be: wrote %s" % (label, os.listdir(out)))
        for i, fam in enumerate(suit.families):
            check_face(a.gw, a.bmfview, suit, inp, i + 2, fam, work,
                       "%s face %d" % (label, i + 2))


# --- Damage --------------------------------------------------------------------

def block_chars(first, last, asc, desc):
    """Glyphs of widths 2 to 5, each with ink, so that every location entry
    rises and each glyph can be told apart."""
    chars = {}
    for c in range(first, last + 1):
        w = 2 + c % 4
        rows = ["".join("#" if (x * 3 + y + c) % 5 < 2 else "." for x in range(w))
                for y in range(asc + desc)]
        chars[c] = (rows, c % 2, w + 1, None)
    return chars


BAD_ID, GOOD_ID, FAM = 300, 301, 300
# The damaged font: 8 points, A-Z; the good one holds more codes, so that
# the run's hash size is its own and its file stays the clean run's.
BAD_FIRST, BAD_LAST = 0x41, 0x5A
BAD_CHARS = block_chars(BAD_FIRST, BAD_LAST, 6, 2)
GOOD = mkclassic.nfnt(block_chars(0x21, 0x7E, 8, 2), 0x21, 0x7E, 8, 2)


def bad_font(ftype=0x9000):
    return bytearray(mkclassic.nfnt(BAD_CHARS, BAD_FIRST, BAD_LAST, 6, 2, ftype=ftype))


def tables_at(d):
    """Offsets of the location, offset/width and optional tables."""
    w = struct.unpack_from(">13h", d, 0)
    n = w[2] - w[1] + 3
    loc = 26 + w[7] * 2 * w[12]
    ow = 16 + 2 * (w[8] & 0xFFFF)
    return {"n": n, "loc": loc, "ow": ow, "wid": ow + 2 * n,
            "hgt": ow + (4 if w[0] & 2 else 2) * n, "bits": 16 * w[12]}


def put16(d, at, v):
    struct.pack_into(">H", d, at, v & 0xFFFF)
    return d


def nf(**kw):
    """A damaged font: header words by name, table entries by (table, index)."""
    ftype = kw.pop("ftype", 0x9000)
    d = bad_font(ftype)
    t = tables_at(d)
    hdr = {"first": 2, "last": 4, "kern": 8, "ndesc": 10, "rows": 14, "owt": 16, "ascent": 18,
           "row_words": 24, "type": 0}
    for k, v in kw.pop("hdr", {}).items():
        put16(d, hdr[k], v)
    for (tbl, i), v in kw.pop("ent", {}).items():
        put16(d, t[tbl] + 2 * i, v(t) if callable(v) else v)
    cut = kw.pop("cut", None)
    assert not kw
    return bytes(d[:cut] if cut is not None else d)


def suitcase(bad, ents=None, fond_data=None):
    ents = ents or [(8, 0, BAD_ID), (10, 0, GOOD_ID)]
    return mkclassic.res_fork([("NFNT", BAD_ID, None, bad), ("NFNT", GOOD_ID, None, GOOD),
                               ("FOND", FAM, "Gwbad", fond_data or mkclassic.fond(FAM, ents))])


def fond_count(n):
    d = bytearray(mkclassic.fond(FAM, [(8, 0, BAD_ID), (10, 0, GOOD_ID)]))
    return bytes(put16(d, 52, n - 1))


def code_i(c):
    return c - BAD_FIRST


# name | suitcase | warning the -be run must print (None: none asked for) |
# files the -be run writes | Mac codes the damaged font must lose (None: its
# file is not written) | glyphs the damage leaves alone equal the clean ones
BROKEN = [
    # A location table that goes back or past the strike cuts nothing true.
    ("loc_backwards", suitcase(nf(ent={("loc", code_i(0x46)): lambda t: 1})),
     r"broken bitmap data: font 300: location table goes back from \d+ to 1 at entry 5",
     {"out_10"}, None, False),
    ("loc_past_strike", suitcase(nf(ent={("loc", 27): lambda t: t["bits"] + 9})),
     r"broken bitmap data: font 300: location table ends at column \d+, past the strike's \d+",
     {"out_10"}, None, False),
    # Bit images written over the table: back dozens of times, far past the end.
    ("loc_overwritten", suitcase(nf(ent={("loc", i): (lambda t, i=i: (0x9F3C * (i + 1)) & 0xFFFF)
                                         for i in range(28)})),
     r"broken bitmap data: font 300: location table goes back from \d+ to \d+ at entry \d+",
     {"out_10"}, None, False),
    # The early system fonts lack the offset/width table's end entry.
    ("ow_one_word_short", suitcase(nf(cut=-2)), None, {"out_8", "out_10"}, set(), True),
    ("ow_two_words_short", suitcase(nf(cut=-4)),
     r"broken bitmap data: font 300: offset/width table at \d+ past the end", {"out_10"}, None,
     False),
    ("loc_all_zero", suitcase(nf(ent={("loc", i): 0 for i in range(28)})),
     None, {"out_8", "out_10"}, set(), False),
    ("ow_offset_far", suitcase(nf(ent={("ow", code_i(0x43)): 0xC803})),
     r"broken bitmap data: font 300, character 0x43: offset/width entry 0xC803 with kernMax 0 "
     r"out of range: passed over", {"out_8", "out_10"}, {0x43}, True),
    ("kern_max_far", suitcase(nf(hdr={"kern": -200})),
     r"broken bitmap data: font 300, character 0x41: .* out of range: passed over",
     {"out_8", "out_10"}, set(BAD_CHARS), False),
    ("width_far", suitcase(nf(ftype=0x9002, ent={("wid", code_i(0x44)): 0xFFC0})),
     r"broken bitmap data: font 300, character 0x44: glyph width 0xFFC0 out of range: passed over",
     {"out_8", "out_10"}, {0x44}, True),
    ("height_past_rows", suitcase(nf(ftype=0x9001, ent={("hgt", code_i(0x47)): 0x0605})),
     r"broken bitmap data: font 300, character 0x47: image-height entry 0x0605 past the 8 rows: "
     r"left out", {"out_8", "out_10"}, set(), True),
    ("width_table_cut", suitcase(nf(ftype=0x9003, cut=-60)),
     r"broken bitmap data: font 300: glyph-width table past the end, advances from the "
     r"offset/width table", {"out_8", "out_10"}, set(), False),
    ("strike_rows_too_many", suitcase(nf(hdr={"rows": 200})),
     r"broken bitmap data: font 300: strike of 200 rows of \d+ bytes past the end of its \d+ bytes",
     {"out_10"}, None, False),
    ("strike_cut", suitcase(nf(cut=26 + 40)),
     r"broken bitmap data: font 300: strike of 8 rows of \d+ bytes past the end of its 66 bytes",
     {"out_10"}, None, False),
    ("row_words_huge", suitcase(nf(hdr={"row_words": 0x7FFF})),
     r"broken bitmap data: font 300: strike of 8 rows of 65534 bytes past the end .*",
     {"out_10"}, None, False),
    ("location_table_cut", suitcase(nf(cut=-80)),
     r"broken bitmap data: font 300: (location|offset/width) table .*past the end",
     {"out_10"}, None, False),
    ("owtloc_past_end", suitcase(nf(hdr={"owt": 0x7FFF})),
     r"broken bitmap data: font 300: offset/width table at \d+ past the end", {"out_10"}, None,
     False),
    ("n_descent_as_high_word", suitcase(nf(hdr={"ndesc": 3})),
     r"broken bitmap data: font 300: offset/width table at \d+ past the end", {"out_10"}, None,
     False),
    ("header_short", suitcase(nf(cut=20)),
     r"broken bitmap data: font 300: 20 bytes, too short for its header", {"out_10"}, None, False),
    ("empty_resource", suitcase(b""),
     r"broken bitmap data: font 300: 0 bytes, too short for its header", {"out_10"}, None, False),
    ("range_reversed", suitcase(nf(hdr={"first": 0x60})),
     r"broken bitmap data: font 300: character range 96\.\.90", {"out_10"}, None, False),
    ("range_past_255", suitcase(nf(hdr={"last": 300})),
     r"broken bitmap data: font 300: character range 65\.\.300", {"out_10"}, None, False),
    ("rows_negative", suitcase(nf(hdr={"rows": -1})),
     r"broken bitmap data: font 300: strike of -1 rows of \d+ words", {"out_10"}, None, False),
    ("two_bits_a_pixel", suitcase(nf(ftype=0x9004)),
     r"font 300: 2 bits per pixel, only 1 is read: passed over", {"out_10"}, None, False),
    ("ascent_past_a_record", suitcase(nf(hdr={"ascent": 200})),
     r"font 300: 8 rows with ascent 200, more than a glyph record holds: passed over",
     {"out_10"}, None, False),
    ("fond_names_missing_font",
     suitcase(nf(), ents=[(8, 0, BAD_ID), (9, 0, 999), (10, 0, GOOD_ID)]),
     r"broken bitmap data: FOND 300 lists font 999 \(size 9\), which the file does not have: "
     r"left out", {"out_8", "out_10"}, set(), True),
    ("fond_count_past_end", suitcase(nf(), fond_data=fond_count(41)),
     r"broken bitmap data: FOND 300 lists 41 fonts, only 2 fit in its 66 bytes",
     {"out_8", "out_10"}, set(), True),
    ("fond_names_one_font_twice",
     suitcase(nf(), ents=[(8, 0, BAD_ID), (8, 0, BAD_ID), (10, 0, GOOD_ID)]),
     None, {"out_8", "out_10"}, set(), True),
]

# Damage that leaves no family: what --list shows instead.
NO_FAMILY = [
    # The FOND names no font of the file: the fonts are faces of their own.
    ("fond_names_no_font", suitcase(nf(), ents=[(8, 0, 998), (9, 0, 999)]),
     [r"1: .*NFNT id 300, .*bitmap sizes 8", r"2: .*NFNT id 301, .*bitmap sizes 10"]),
    ("fond_short", suitcase(nf(), fond_data=bytes(30)),
     [r"1: .*NFNT id 300, .*bitmap sizes 8", r"2: .*NFNT id 301, .*bitmap sizes 10"]),
]

# Families of which no font can be read: the run writes nothing and fails.
ALL_REFUSED_LINE = r"face 1: every font of the classic family was refused, no bmf file written"
ALL_REFUSED = [
    ("all_two_words_short", mkclassic.res_fork([
        ("NFNT", BAD_ID, None, nf(cut=-4)), ("NFNT", GOOD_ID, None, GOOD[:-4]),
        ("FOND", FAM, "Gwbad", mkclassic.fond(FAM, [(8, 0, BAD_ID), (10, 0, GOOD_ID)]))])),
    ("all_locations_damaged", mkclassic.res_fork([
        ("NFNT", BAD_ID, None, nf(ent={("loc", code_i(0x46)): lambda t: 1})),
        ("NFNT", GOOD_ID, None, nf(ent={("loc", 27): lambda t: t["bits"] + 1})),
        ("FOND", FAM, "Gwbad", mkclassic.fond(FAM, [(8, 0, BAD_ID), (10, 0, GOOD_ID)]))])),
    ("one_font_of_two_bits", mkclassic.res_fork([
        ("NFNT", BAD_ID, None, nf(ftype=0x9004)),
        ("FOND", FAM, "Gwbad", mkclassic.fond(FAM, [(8, 0, BAD_ID)]))])),
    # A FONT family as the early system files hold them, no FOND.
    ("font_family_two_words_short", mkclassic.res_fork([
        ("FONT", 3 * 128, "Gwbad", b""), ("FONT", 3 * 128 + 8, None, nf(cut=-4))])),
]


def mode_broken(a, work):
    d = fresh_dir(os.path.join(work, "broken"))
    # The clean run that the damaged ones are held against.
    clean = os.path.join(d, "clean.rsrc")
    with open(clean, "wb") as fh:
        fh.write(suitcase(nf()))
    out = fresh_dir(os.path.join(d, "clean"))
    r = run([a.gw, "-be", clean, os.path.join(out, "out")])
    ended_well(r, "clean")
    expect(bmf_files(out) == ["out_10", "out_8"], "clean: wrote %s" % os.listdir(out))
    ref = {n: read_bmf(os.path.join(out, n)) for n in bmf_files(out)}
    with open(os.path.join(out, "out_10"), "rb") as fh:
        good_bytes = fh.read()
    mac = {uni(c, "mac_roman"): c for c in range(256)}
    for name, data, warn, files, lost, exact in BROKEN:
        path = os.path.join(d, name + ".rsrc")
        with open(path, "wb") as fh:
            fh.write(data)
        r = run([a.gw, "--list", path])
        expect(r.rc == 0 and not r.err and r.lines, "%s --list: %s" % (name, r.what()))
        out = fresh_dir(os.path.join(d, name))
        r = run([a.gw, "-be", path, os.path.join(out, "out")])
        ended_well(r, name)
        if warn:
            expect(any(re.fullmatch(warn, l) for l in r.lines),
                   "%s: no line /%s/ in %s" % (name, warn, r.lines))
        if lost is None:
            # A font refused whole is told in one line.
            told = [l for l in r.lines if re.search(r"\bfont 300\b", l)]
            expect(len(told) == 1, "%s: %d lines about font 300: %s" % (name, len(told), told))
        got = set(bmf_files(out))
        expect(got == files, "%s: wrote %s, want %s" % (name, sorted(got), sorted(files)))
        for f in sorted(got):
            bmfview_accepts(a.bmfview, os.path.join(out, f), "%s %s" % (name, f))
        if "out_10" in got:
            with open(os.path.join(out, "out_10"), "rb") as fh:
                expect(fh.read() == good_bytes, "%s: the undamaged font's file changed" % name)
        if lost is not None and "out_8" in got:
            b = read_bmf(os.path.join(out, "out_8"))
            have = {mac[c] for c in b["glyphs"]}
            expect(have == set(BAD_CHARS) - lost, "%s: out_8 has %s, want all but %s" % (
                name, sorted(have ^ (set(BAD_CHARS) - lost)), sorted(lost)))
            if exact:
                diff = [c for c, g in b["glyphs"].items() if g != ref["out_8"]["glyphs"].get(c)]
                expect(not diff, "%s: glyphs %s differ from the clean run's" % (name, diff))
        # Without -be: out.ttf of the sizes that are left, else an error line
        # and nothing written.
        out = fresh_dir(os.path.join(d, name + ".nobe"))
        r = run([a.gw, path, os.path.join(out, "out")])
        if got:
            ended_well(r, name + " without -be")
            expect(os.listdir(out) == ["out.ttf"], "%s without -be: wrote %s" % (
                name, os.listdir(out)))
        else:
            ended_in_error(r, name + " without -be",
                           "face 1 has no bitmap font that could be read")
            expect(os.listdir(out) == [], "%s without -be: wrote %s" % (name, os.listdir(out)))
        print("ok %s" % name)
    for name, data, want in NO_FAMILY:
        path = os.path.join(d, name + ".rsrc")
        with open(path, "wb") as fh:
            fh.write(data)
        lines = list_lines(a.gw, path, name)
        expect(len(lines) == len(want) and all(re.fullmatch(p, l) for p, l in zip(want, lines)),
               "%s --list: %s, want %s" % (name, lines, want))
        for face in range(1, len(want) + 1):
            out = fresh_dir(os.path.join(d, name))
            r = run([a.gw, "-be", "--face=%d" % face, path, os.path.join(out, "out")])
            ended_well(r, "%s face %d" % (name, face))
            expect(bmf_files(out) == ["out_%d" % (8 if face == 1 else 10)],
                   "%s face %d: wrote %s" % (name, face, os.listdir(out)))
        print("ok %s" % name)
    for name, data in ALL_REFUSED:
        path = os.path.join(d, name + ".rsrc")
        with open(path, "wb") as fh:
            fh.write(data)
        expect(len(list_lines(a.gw, path, name)) == 1, "%s: not one face" % name)
        out = fresh_dir(os.path.join(d, name))
        r = run([a.gw, "-be", path, os.path.join(out, "out")])
        ended_in_error(r, name, ALL_REFUSED_LINE)
        expect(os.listdir(out) == [], "%s: left %s" % (name, os.listdir(out)))
        print("ok %s" % name)
    # A .ttf that would replace the input: refused before anything is written.
    own = dict(mkclassic.own_suitcases())["gwtest.rsrc"]
    for name in ("in.ttf", "in_Bold.ttf"):
        sub = fresh_dir(os.path.join(d, "self"))
        path = os.path.join(sub, name)
        data = mkclassic.res_fork(own)
        with open(path, "wb") as fh:
            fh.write(data)
        r = run([a.gw, path, os.path.join(sub, "in")])
        ended_in_error(r, "output over " + name, r"out-file\(ttf\) is the inp-file")
        expect(read_file(path) == data and os.listdir(sub) == [name],
               "output over %s: the input changed, or %s written" % (name, os.listdir(sub)))
    # The fuzz seeds of classic fonts end cleanly both ways.
    seeds = mkcorpus.seeds()
    for name in ("classic_only", "sfnt_and_classic"):
        if not expect(name in seeds, "fuzz seed %s missing" % name):
            continue
        path = os.path.join(d, name)
        with open(path, "wb") as fh:
            fh.write(seeds[name])
        for be in ([], ["-be"]):
            out = fresh_dir(os.path.join(d, "seed"))
            r = run([a.gw] + be + [path, os.path.join(out, "o")])
            ended_cleanly(r, "seed %s %s" % (name, be))
            expect(not [n for n in os.listdir(out) if ".tmp" in n or not n.startswith("o")],
                   "seed %s: left %s" % (name, os.listdir(out)))
        print("ok seed %s" % name)


# --- The early system fonts ------------------------------------------------------

# FONTs of fontType 0x9000 whose offset/width table stops one word short,
# before the end entry, as in the system files of 1984-85; the 12-point one
# reaches past 0x7F, through Mac Roman's table (0xC6 among them).
EARLY_FAM = 21
EARLY_SIZES = [(9, 0x20, 0x7E, 7, 2), (12, 0x20, 0xD8, 9, 3)]


def early_fonts(end):
    """{size: FONT bytes}; end: the end entry's value, or None for none."""
    out = {}
    for size, first, last, asc, desc in EARLY_SIZES:
        d = bytearray(mkclassic.nfnt(block_chars(first, last, asc, desc), first, last, asc, desc))
        out[size] = bytes(d[:-2]) if end is None else bytes(put16(d, len(d) - 2, end))
    return out


def early_suitcase(end, with_fond):
    fonts = early_fonts(end)
    res = [("FONT", EARLY_FAM * 128 + size, None, d) for size, d in fonts.items()]
    if with_fond:
        ents = [(size, 0, EARLY_FAM * 128 + size) for size in fonts]
        res.append(("FOND", EARLY_FAM, "Gwearly", mkclassic.fond(EARLY_FAM, ents)))
    else:
        res.insert(0, ("FONT", EARLY_FAM * 128, "Gwearly", b""))   # the family's name
    return mkclassic.res_fork(res)


def fondu_by_size(path, work):
    """{size: glyphs} of the BDFs fondu writes of a suitcase, known by their
    SIZE line (fondu names those of a family without FOND as it likes)."""
    d = fresh_dir(os.path.join(work, "fondu.bysize"))
    subprocess.run(["fondu", os.path.abspath(path)], cwd=d, capture_output=True)
    out = {}
    for n in sorted(os.listdir(d)):
        with open(os.path.join(d, n), encoding="latin-1") as fh:
            size = re.search(r"^SIZE (-?\d+) ", fh.read(), re.M)
        if size and int(size.group(1)) > 0:
            out[int(size.group(1))] = check_classic.read_bdf(os.path.join(d, n))
    return out


def mode_early(a, work):
    d = fresh_dir(os.path.join(work, "early"))
    # Short, in a FOND family: against fondu and the test's own reading.
    path = os.path.join(d, "short.rsrc")
    with open(path, "wb") as fh:
        fh.write(early_suitcase(None, True))
    suit = Suitcase(path, work)
    expect(len(suit.families) == 1, "early: families %s" % suit.families)
    ref = {}
    for p in check_face(a.gw, a.bmfview, suit, path, 1, suit.families[0], work, "short FONTs"):
        ref[os.path.basename(p)] = read_file(p)
    expect(sorted(ref) == ["out_12", "out_9"], "short FONTs: wrote %s" % sorted(ref))
    # The same fonts with the word, whatever it holds, and without a FOND:
    # the same files, byte for byte.
    cases = [("end entry 0x%04X" % end, early_suitcase(end, True)) for end in (0xFFFF, 0, 6)]
    cases.append(("short, no FOND", early_suitcase(None, False)))
    for label, data in cases:
        p = os.path.join(d, "case.rsrc")
        with open(p, "wb") as fh:
            fh.write(data)
        out = fresh_dir(os.path.join(d, "out"))
        r = run([a.gw, "-be", p, os.path.join(out, "out")])
        ended_well(r, label)
        expect(not [l for l in r.lines if "font" in l and l != "create bmf"],
               "%s: warned %s" % (label, r.lines))
        got = {n: read_file(os.path.join(out, n)) for n in bmf_files(out)}
        expect(got == ref, "%s: files %s differ from the short FONTs'" % (
            label, sorted(n for n in set(got) | set(ref) if got.get(n) != ref.get(n))))
        if label.endswith("no FOND"):
            # fondu reads these too: every glyph agrees with its BDF.
            theirs = fondu_by_size(p, work)
            fonts = early_fonts(None)
            fam = {"name": "Gwearly", "codec": "mac_roman"}
            for size, _, _, _, _ in EARLY_SIZES:
                if not expect(size in theirs, "%s: fondu wrote no %d" % (label, size)) or \
                        "out_%d" % size not in got:
                    continue
                own = nfnt_glyphs(fonts[size])
                mac = dict(theirs[size])
                mac.update({c: g for c, g in own.items() if c in FONDU_SKIPS})
                want = check_classic.by_unicode(mac, "mac_roman", uni)
                check_file(os.path.join(out, "out_%d" % size), fam, size, 0, want,
                           "%s out_%d" % (label, size))
        print("ok %s" % label)


# --- Suitcases as they come -------------------------------------------------------

def chicago_suitcase():
    """A Roman family drawn as Chicago is: the command key, check mark,
    diamond and Apple logo at 0x11-0x14; the 12-point font has the logo at
    0xF0 too, the 9-point one not, and a blank 0x13."""
    rng = mkclassic.random.Random(30)
    marks = {0x11: ["#.#", "###", "#.#"], 0x12: ["..#", "#.#", ".#."],
             0x13: [".#.", "###", ".#."], 0x14: [".#.", "###", "###"], 0xF0: ["###", "#.#", "###"]}
    fonts = []
    for size, rid, f0 in ((9, 3100, False), (12, 3101, True)):
        asc, desc = size - 2, 2
        chars = mkclassic.random_chars(rng, range(0x20, 0x7F), asc, desc)
        for c, rows in marks.items():
            if c == 0xF0 and not f0:
                continue
            blank = size == 9 and c == 0x13
            img = ["..."] * (asc - 3) + [("..." if blank else r) for r in rows] + ["..."] * desc
            chars[c] = (img, 0, 4, None)
        fonts.append(("NFNT", rid, None, mkclassic.nfnt(chars, 0x11, 0xF0, asc, desc)))
    return fonts + [("FOND", 31, "Chicagoish", mkclassic.fond(31, [(9, 0, 3100), (12, 0, 3101)]))]


def fontforge_dfont(path):
    """A bitmap .dfont as FontForge writes one, of Terminus' strikes: the
    bitmap sfnt, and beside it a FOND of those sizes as 26-byte stub NFNTs."""
    import fontforge
    f = fontforge.open(os.path.join(mkclassic.TERMINUS, "terminus-normal.otb"))
    f.generate(path, bitmap_type="sbit")
    f.close()


def mode_asfound(a, work):
    import freetype
    d = fresh_dir(os.path.join(work, "asfound"))

    # FontForge's bitmap .dfont: the stub family is listed, skipped by
    # --all-faces without counting, and refused by --face.
    dfont = os.path.join(d, "terminus.dfont")
    fontforge_dfont(dfont)
    lines = list_lines(a.gw, dfont, "FontForge .dfont")
    expect(len(lines) == 2 and lines[1].endswith(", stub, no bitmap") and
           "classic bitmap font, 'Terminus', bitmap sizes 12 14 " in lines[1],
           "FontForge .dfont --list: %s" % lines)
    out = fresh_dir(os.path.join(d, "out"))
    r = run([a.gw, "--all-faces", "-be", "--bdf", dfont, os.path.join(out, "o")])
    ended_well(r, "FontForge .dfont --all-faces -be --bdf")
    expect("skipped: face 2 (Terminus) is a stub, no bitmap" in r.lines and
           not [l for l in r.lines if l.startswith("face 2")],
           "FontForge .dfont: no skip line for face 2: %s" % r.lines)
    files = os.listdir(out)
    expect("o-TerminusMedium.ttf" in files and "o-TerminusMedium_12.bdf" in files and
           not [n for n in files if n.startswith("o-Terminus.") or n.startswith("o-Terminus_")],
           "FontForge .dfont --all-faces: wrote %s" % sorted(files))
    r = run([a.gw, "--face=2", dfont, os.path.join(out, "p")])
    ended_in_error(r, "FontForge .dfont --face=2",
                   r"face 2 is a stub, no bitmap: its fonts end before their location tables")
    print("ok FontForge .dfont")

    # Chicago's symbols: every glyph fondu's, at the characters they draw.
    path = os.path.join(d, "chicago.rsrc")
    with open(path, "wb") as fh:
        fh.write(mkclassic.res_fork(chicago_suitcase()))
    suit = Suitcase(path, work)
    check_face(a.gw, a.bmfview, suit, path, 1, suit.families[0], work, "Chicagoish")
    out = fresh_dir(os.path.join(d, "chicago"))
    r = run([a.gw, "--bdf", path, os.path.join(out, "out")])
    ended_well(r, "Chicagoish --bdf")
    face = freetype.Face(os.path.join(out, "out.ttf"))
    for u in (0x2318, 0x2713, 0x25C6, 0xF8FF):
        expect(face.get_char_index(u) != 0, "Chicagoish: FreeType finds no U+%04X" % u)
    for n, have, lack in (("out_9.bdf", {8984, 10003, 0xF8FF, 0x13}, {0x11, 0x12, 0x14, 0x25C6}),
                          ("out_12.bdf", {8984, 10003, 0x25C6, 0xF8FF, 0x14}, {0x11, 0x12, 0x13})):
        got = set(check_classic.read_bdf(os.path.join(out, n)))
        expect(have <= got and not lack & got, "Chicagoish %s: encodings %s, want %s and not %s"
               % (n, sorted(got & (have | lack)), sorted(have), sorted(lack)))
    print("ok Chicagoish")

    # Nameless families, as six of a System 6 suitcase: the first font's
    # name, else Untitled-<FOND id>, everywhere a name goes.
    font = mkclassic.nfnt(block_chars(0x41, 0x5A, 7, 2), 0x41, 0x5A, 7, 2)
    path = os.path.join(d, "nameless.rsrc")
    with open(path, "wb") as fh:
        fh.write(mkclassic.res_fork([
            ("NFNT", 3200, "Athens", font), ("NFNT", 3201, None, font[:-2] + b"\0\0"),
            ("FOND", 32, "", mkclassic.fond(32, [(9, 0, 3200)])),
            ("FOND", 33, "", mkclassic.fond(33, [(9, 0, 3201)]))]))
    lines = list_lines(a.gw, path, "nameless")
    expect(len(lines) == 2 and "classic bitmap font, 'Athens'," in lines[0] and
           "classic bitmap font, 'Untitled-33'," in lines[1], "nameless --list: %s" % lines)
    out = fresh_dir(os.path.join(d, "nameless"))
    r = run([a.gw, "--all-faces", "-be", "--bdf", path, os.path.join(out, "o")])
    ended_well(r, "nameless --all-faces")
    for name in ("Athens", "Untitled-33"):
        ttf = os.path.join(out, "o-%s.ttf" % name)
        if not expect(os.path.exists(ttf), "nameless: no %s in %s" % (ttf, os.listdir(out))):
            continue
        expect(freetype.Face(ttf).family_name == name.encode(),
               "nameless: FreeType's family %r, want %s" % (freetype.Face(ttf).family_name, name))
        b = read_bmf(os.path.join(out, "o-%s_9" % name))
        expect(b["family"] == name.encode(), "nameless: bmf family %r" % b["family"])
        bdf = read_file(os.path.join(out, "o-%s_9.bdf" % name)).decode("latin-1")
        expect('FAMILY_NAME "%s"' % name in bdf, "nameless: BDF family of %s" % name)
    print("ok nameless families")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("mode", choices=("suitcases", "containers", "broken", "early", "asfound"))
    ap.add_argument("gw")
    ap.add_argument("bmfview")
    ap.add_argument("--sheets")
    a = ap.parse_args()
    # FontForge makes the Terminus BDFs; fontTools reads the suitcases.
    mods = {"suitcases": ("fontforge", "fontTools"), "containers": ("fontTools",),
            "broken": (), "early": ("fontTools",),
            "asfound": ("fontforge", "fontTools", "freetype")}[a.mode]
    for mod in mods:
        try:
            __import__(mod)
        except ImportError as e:
            print("skip: %s" % e)
            return 77
    tools = {"suitcases": ("fondu", "ufond"), "containers": ("fondu", "tobin", "binhex"),
             "broken": (), "early": ("fondu",), "asfound": ("fondu",)}[a.mode]
    for tool in tools:
        if not shutil.which(tool):
            print("skip: %s missing" % tool)
            return 77
    if a.mode == "suitcases" and not os.path.isdir(mkclassic.TERMINUS):
        print("skip: %s missing" % mkclassic.TERMINUS)
        return 77
    work = tempfile.mkdtemp(prefix="classic_e2e.", dir=os.environ.get("GW_TMP"))
    try:
        {"suitcases": mode_suitcases, "containers": mode_containers,
         "broken": mode_broken, "early": mode_early, "asfound": mode_asfound}[a.mode](a, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
