#!/usr/bin/python3
"""Small inputs that once took gigabytes or hours: references that multiply
faces, fonts read once per association, warnings kept per thread, composites
decoded without a budget, names converted per record, --all-tables
amplification, control characters in names and colliding output files.
Each is built here, run, and held to the line and status it must end with,
within the README's memory bound (32 MiB, plus 8 times the input, plus
16 MiB for each export job) and a time limit far above what it takes.

usage: hostile.py [--sanitized] GLYPHWAIN WORKDIR [CASE ...]

--sanitized: the binary is built with sanitizers, whose memory says nothing
of the program's and which make the composites' budgeted pixel work take
minutes: peak memory is not held to the bound and composites is left out.
CI runs every case on the release build.
"""
import os
import resource
import signal
import struct
import subprocess
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "fuzz"))
sys.path.insert(0, os.path.join(here, "..", "classic"))
import mkclassic  # noqa: E402
import mkcorpus as mc  # noqa: E402

# Far above what any case takes on the release build (at most 4 s, most in
# well under one); the sanitizers slow some cases tenfold.
TIME_LIMIT, SANITIZED_TIME_LIMIT = 10, 120
# No case writes more: an output that grows past it is an amplification.
FSIZE_LIMIT = 64 << 20


def shared_fork(refs, datas):
    """A resource fork whose references may share data: refs are (type, id,
    data index), datas the resources' bytes, each stored once."""
    area, at = b"", []
    for d in datas:
        at.append(len(area))
        area += struct.pack(">I", len(d)) + d
    types = []
    for t, _, _ in refs:
        if t not in types:
            types.append(t)
    tl, rl = struct.pack(">H", len(types) - 1), b""
    for t in types:
        mine = [r for r in refs if r[0] == t]
        tl += t + struct.pack(">HH", len(mine) - 1, 2 + 8 * len(types) + len(rl))
        for _, rid, di in mine:
            rl += struct.pack(">hHB", rid, 0xFFFF, 0) + at[di].to_bytes(3, "big") + bytes(4)
    map_off = 256 + len(area)
    hdr = struct.pack(">IIII", 256, map_off, len(area), 28 + len(tl) + len(rl))
    # No reference is named: the name list's 16-bit offset says nothing.
    fmap = hdr + struct.pack(">IHHHH", 0, 0, 0, 28, min(28 + len(tl) + len(rl), 0xFFFF))
    return hdr + bytes(240) + area + fmap + tl + rl


def nfnt_of(height, width=1, first=0x20, last=0xFE):
    """An NFNT of glyphs width pixels wide and height rows tall."""
    chars = {c: (["#" * width] * height, 0, width + 1, None) for c in range(first, last + 1)}
    return mkclassic.nfnt(chars, first, last, height - 2, 2)


def fond_refs():
    """20,000 FOND references to one FOND of 2,000 associations: a face with
    2,000 strikes for each reference, 40 million strikes, with --list."""
    ents = [(s, 0, 300) for s in range(1, 2001)]
    # The long list goes last: a list's offset is 16 bits.
    fork = shared_fork([(b"NFNT", 300, 1)] + [(b"FOND", 1 + i, 0) for i in range(20000)],
                       [mkclassic.fond(300, ents), nfnt_of(12)])
    return fork, ["--list"], 0, lambda out: count(out, "classic bitmap font") == 1


def ad_entries():
    """10,000 AppleDouble resource-fork entries sharing one fork of 1,000
    references to one sfnt: ten million faces."""
    f = mc.sfnt(mc.base_tables())
    fork = shared_fork([(b"sfnt", 128 + i, 0) for i in range(1000)], [f])
    n = 10000
    ad = struct.pack(">II", 0x00051607, 0x00020000) + bytes(16) + struct.pack(">H", n)
    start = 26 + 12 * n
    ad += struct.pack(">III", 2, start, len(fork)) * n
    return ad + fork, ["--list"], 0, lambda out: count(out, "version true") == 1


def ttc(nfaces, tables):
    """A collection of nfaces directories over one set of tables."""
    tags = sorted(tables)
    n = len(tags)
    dir_len = 12 + 16 * n
    first = 12 + 4 * nfaces
    body_at = first + dir_len * nfaces
    body, ents = b"", []
    for t in tags:
        d = tables[t]
        ents.append((t, body_at + len(body), len(d)))
        body += mc.pad4(d)
    one = b"true" + struct.pack(">HHHH", n, 0, 0, 0)
    for t, off, ln in ents:
        one += struct.pack(">4sIII", t.encode("latin-1"), 0, off, ln)
    hdr = b"ttcf" + struct.pack(">II", 0x00010000, nfaces)
    hdr += b"".join(struct.pack(">I", first + dir_len * i) for i in range(nfaces))
    return hdr + one * nfaces + body


def as_entries():
    """20,000 AppleSingle data-fork entries sharing one 256-face collection:
    five million faces."""
    c = ttc(256, mc.base_tables())
    n = 20000
    a = struct.pack(">II", 0x00051600, 0x00020000) + bytes(16) + struct.pack(">H", n)
    a += struct.pack(">III", 1, 26 + 12 * n, len(c)) * n
    return a + c, ["--list"], 0, lambda out: count(out, "version true") == 256


def classic_dups():
    """3,000 associations of one size and style to one 53 KB NFNT: each read
    up front, 160 MB; one file, the rest passed over."""
    ents = [(12, 0, 300)] * 3000
    fork = shared_fork([(b"FOND", 1, 0), (b"NFNT", 300, 1)],
                       [mkclassic.fond(300, ents), nfnt_of(120, 16)])
    skip = "skipped: NFNT 300 is already the 12-point strike"
    return fork, ["-be"], 0, lambda out: count(out, skip) == 2999 and out[-1] == "complete"


def classic_sizes(opts):
    """One 120-row NFNT given to every size 1-255 of one style: a strike of
    each size, a 118 MB .ttf and 456 MiB. One strike, the font's own size."""
    def case():
        ents = [(s, 0, 300) for s in range(1, 256)]
        fork = shared_fork([(b"FOND", 1, 0), (b"NFNT", 300, 1)],
                           [mkclassic.fond(300, ents), nfnt_of(120, 16, 0x20, 0x7E)])
        skip = "skipped: NFNT 300 is already the 120-point strike"
        return fork, opts, 0, lambda out: count(out, skip) == 254 and out[-1] == "complete"
    return case


def strike_warns(jobs):
    """32 strikes whose two overlapping ranges of an unsupported format meet
    every one of 65,000 codes: every thread's strikes kept what they printed."""
    def case():
        cmap = mc.cmap_tbl([((0, 3), mc.fmt4([(0x20, 0xFE00, 1 - 0x20, 0)]))])
        t = mc.base_tables(cmap=cmap)
        ns, nsub = 32, 2
        arr_off = 8 + 48 * ns
        sub = struct.pack(">HHI", 3, 4, 4)   # image format 4: no standard's
        ista = struct.pack(">HHI", 1, 0xFFFF, 8 * nsub) * nsub
        sizes = b""
        for i in range(ns):
            sizes += struct.pack(">IIII", arr_off, 0, nsub, 0) + bytes(24)
            sizes += struct.pack(">HHBBBb", 1, 0xFFFF, 8 + i, 8 + i, 1, 1)
        t["bloc"] = struct.pack(">II", 0x00020000, ns) + sizes + ista + sub
        t["bdat"] = bytes(16)
        return (mc.in_file(mc.sfnt(t)), ["-be", "--jobs=%d" % jobs], 0,
                lambda out: out[-1] == "complete" and count(out, "open for output(bmf-39pt)") == 1)
    return case


def index_entries(jobs):
    """500,000 index entries over the strike's glyphs, all of one subtable
    whose glyphs have no image: each export job kept 120 bytes an entry."""
    def case():
        ns, nsub = 2, 500000
        sub = struct.pack(">HHI", 1, 7, 4) + bytes(4 * 10)   # equal offsets: no image
        ista = struct.pack(">HHI", 1, 9, 8 * nsub) * nsub
        sizes = b""
        for i in range(ns):
            sizes += struct.pack(">IIII", 8 + 48 * ns, 0, nsub, 0) + bytes(24)
            sizes += struct.pack(">HHBBBb", 1, 9, 8 + i, 8 + i, 1, 1)
        t = mc.base_tables()
        t["bloc"] = struct.pack(">II", 0x00020000, ns) + sizes + ista + sub
        t["bdat"] = bytes(16)
        cap = "broken bitmap data: too many overlapping ranges in strike(bmf-9pt), rest passed over"
        return (mc.in_file(mc.sfnt(t)), ["-be", "--jobs=%d" % jobs], 0,
                lambda out: out[-1] == "complete" and count(out, cap) == 1)
    return case


def composites():
    """A bitmap-only face without hhea and hmtx whose 64 glyphs are each
    1,024 components of one 255 x 255 image: the metrics made for it decoded
    them all, without -be."""
    t = mc.bitmap_only()
    ncomp, nglyphs = 1024, 64
    big = nglyphs + 1
    t["maxp"] = struct.pack(">IH", 0x00005000, big + 1)
    img = mc.big_metrics(255, 255, 0, 127, 255, 255) + b"\xFF" * (32 * 255)
    comp = mc.big_metrics(255, 255, 0, 127, 255, 255) + struct.pack(">H", ncomp)
    comp += struct.pack(">Hbb", big, 0, 0) * ncomp
    bdat = struct.pack(">I", 0x00020000)
    comp_at = len(bdat)
    bdat += comp
    img_at = len(bdat)
    bdat += img
    # Every composite glyph's own one-glyph range shares one subtable.
    nsub = nglyphs + 1
    sub_c = struct.pack(">HHIII", 1, 9, comp_at, 0, len(comp))
    sub_i = struct.pack(">HHIII", 1, 6, img_at, 0, len(img))
    hdr_len = 8 * nsub
    ista = b"".join(struct.pack(">HHI", g, g, hdr_len) for g in range(1, nglyphs + 1))
    ista += struct.pack(">HHI", big, big, hdr_len + len(sub_c))
    size = struct.pack(">IIII", 8 + 48, 0, nsub, 0) + bytes(24)
    size += struct.pack(">HHBBBb", 1, big, 255, 255, 1, 1)
    t["bloc"] = struct.pack(">II", 0x00020000, 1) + size + ista + sub_c + sub_i
    t["bdat"] = bdat
    return mc.in_file(mc.sfnt(t)), [], 0, lambda out: out[-1] == "complete"


def names_once():
    """A name table of 65,535 Macintosh family records of 65,535 bytes, all
    one string, in a 64-face collection: every record converted per face."""
    n, ln = 65535, 65535
    # The string is the records' own bytes: the storage offset is 16 bits.
    name = struct.pack(">HHH", 0, n, 6) + struct.pack(">HHHHHH", 1, 0, 0, 1, ln, 0) * n
    t = mc.base_tables()
    t["name"] = name
    return (ttc(64, t), ["--face=nothing"], 1,
            lambda out: out[-1] == "error : no face named 'nothing': the file has 64 faces")


CTL_NAME = "A\x1b[31mB\x07\r\nC\x7f".encode("utf-16-be")


def ctl_font():
    t = mc.base_tables(names=[(3, 1, 0x409, 1, CTL_NAME),
                              (3, 1, 0x409, 2, "R".encode("utf-16-be"))])
    return mc.in_file(mc.sfnt(t))


def ctl_names():
    """Windows names carrying ESC, BEL, CR and LF: shown as '?'."""
    return ctl_font(), ["--list"], 0, lambda out: (
        len(out) == 1 and "'A?[31mB???C?' 'R'" in out[0])


def ctl_names_kept():
    """The same names reach the .ttf as they are."""
    def kept(out):
        with open("o.ttf", "rb") as f:
            return out[-1] == "complete" and CTL_NAME in f.read()
    return ctl_font(), [], 0, kept


def all_tables():
    """20,000 directory entries that each cover the whole file, with
    --all-tables: 6 GB written before the offsets ran out."""
    t = mc.base_tables()
    n = 20000
    base = mc.sfnt(t)
    nt = struct.unpack_from(">H", base, 4)[0]
    total = nt + n
    # The base tables move behind the larger directory.
    shift = 16 * n
    ents = b""
    for i in range(nt):
        tag, s, off, ln = struct.unpack_from(">4sIII", base, 12 + 16 * i)
        ents += struct.pack(">4sIII", tag, s, off + shift, ln)
    size = len(base) + shift
    for i in range(n):
        ents += struct.pack(">4sIII", b"z" + i.to_bytes(3, "big"), 0, 0, size)
    f = b"true" + struct.pack(">HHHH", total, 0, 0, 0) + ents + base[12 + 16 * nt:]
    assert len(f) == size
    return f, ["--all-tables"], 1, lambda out: out[-1] == "error : out-file(ttf) too large"


def collide():
    """A classic style whose bits above 6 are set and the plain style of the
    same size: both went to o_12, the first lost without a word."""
    ents = [(12, 0x80, 300), (12, 0, 301)]
    fork = shared_fork([(b"FOND", 1, 0), (b"NFNT", 300, 1), (b"NFNT", 301, 2)],
                       [mkclassic.fond(300, ents), nfnt_of(10), nfnt_of(11)])
    skip = "skipped: o_12 is already written by an earlier style"
    return fork, ["-be"], 0, lambda out: count(out, skip) == 1 and out[-1] == "complete"


def strikes_ppem0():
    """Two strikes of ppem 0, as FontForge writes them: o_0 was written twice."""
    t = mc.with_strikes(mc.base_tables(), [(0, [("25", 1, 9)]), (0, [("17", 1, 9)])])
    skip = "skipped: o_0 is already written by an earlier strike"
    return mc.in_file(mc.sfnt(t)), ["-be"], 0, lambda out: count(out, skip) == 1


class lines:
    """A run's output as the checks look at it: some runs print millions of
    lines, which a list would hold in this process, and its children would
    start with that much memory."""

    def __init__(self):
        self.seen, self.n, self.first, self.last = {}, 0, None, None

    def take(self, f):
        for raw in f:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.seen[line] = self.seen.get(line, 0) + 1
            self.first = line if self.first is None else self.first
            self.last = line
            self.n += 1

    def __len__(self):
        return self.n

    def __getitem__(self, i):
        return {0: self.first, -1: self.last}[i]


def count(out, s):
    return sum(k for line, k in out.seen.items() if s in line)


CASES = {
    "fond_refs": fond_refs, "ad_entries": ad_entries, "as_entries": as_entries,
    "classic_dups": classic_dups, "classic_sizes": classic_sizes([]),
    "classic_sizes_be": classic_sizes(["-be", "--bdf"]), "strike_warns_1": strike_warns(1),
    "strike_warns_8": strike_warns(8),
    "index_entries_1": index_entries(1), "index_entries_4": index_entries(4), "composites": composites, "names_once": names_once,
    "ctl_names": ctl_names, "ctl_names_kept": ctl_names_kept,
    "all_tables": all_tables, "collide": collide,
    "strikes_ppem0": strikes_ppem0,
}


def run(gw, work, name, sanitized):
    data, opts, status, ok = CASES[name]()
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    for f in os.listdir(d):
        os.unlink(os.path.join(d, f))
    with open(os.path.join(d, "in.bin"), "wb") as f:
        f.write(data)
    # Measured by time(1): a child of this process would start out with its
    # memory, and the kernel counts that in the child's peak.
    rss_file = os.path.abspath(os.path.join(work, name + ".rss"))
    args = ["/usr/bin/time", "-f", "%M", "-o", rss_file, os.path.abspath(gw)] + opts + \
        ["in.bin"] + ([] if "--list" in opts else ["o"])
    t0 = time.monotonic()
    limit = SANITIZED_TIME_LIMIT if sanitized else TIME_LIMIT
    p = subprocess.Popen(args, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         start_new_session=True, preexec_fn=lambda: resource.setrlimit(
                             resource.RLIMIT_FSIZE, (FSIZE_LIMIT, FSIZE_LIMIT)))
    out = lines()
    reader = threading.Thread(target=out.take, args=(p.stdout,))
    reader.start()
    while True:
        pid, st, _ = os.wait4(p.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() - t0 > limit:
            os.killpg(p.pid, signal.SIGKILL)   # time(1) and the run
            os.wait4(p.pid, 0)
            reader.join()
            return "%s: no end after %d s" % (name, limit)
        time.sleep(0.01)
    reader.join()
    p.returncode = os.waitstatus_to_exitcode(st)
    secs = time.monotonic() - t0
    jobs = [int(o[7:]) for o in opts if o.startswith("--jobs=")]
    per_job = 16 * 1024 * (jobs[0] if jobs else 4) if "-be" in opts else 0
    bound_kb = 32 * 1024 + 8 * len(data) // 1024 + per_job
    with open(rss_file) as f:
        rss_kb = int(f.read().split()[-1])
    errs = []
    if p.returncode != status:
        errs.append("status %d, not %d" % (p.returncode, status))
    here = os.getcwd()
    os.chdir(d)   # where a check finds the run's files
    try:
        good = out.n > 0 and ok(out)
    finally:
        os.chdir(here)
    if not good:
        errs.append("last line %r" % (out[-1] if out.n else None))
    if rss_kb > bound_kb and not sanitized:
        errs.append("peak %d KiB above the bound of %d KiB" % (rss_kb, bound_kb))
    if any(".tmp" in f for f in os.listdir(d)):
        errs.append("temporary files left: %s" % os.listdir(d))
    print("%-16s %8d bytes  %6.2f s  %7d KiB (bound %d)  %s" % (
        name, len(data), secs, rss_kb, bound_kb, "; ".join(errs) or "ok"))
    return "%s: %s" % (name, "; ".join(errs)) if errs else None


def main():
    args = sys.argv[1:]
    sanitized = args[:1] == ["--sanitized"]
    args = args[1:] if sanitized else args
    if len(args) < 2:
        sys.exit(__doc__)
    gw, work = args[0], args[1]
    names = args[2:] or [n for n in CASES if not (sanitized and n == "composites")]
    fails = [e for e in (run(gw, work, n, sanitized) for n in names) if e]
    for e in fails:
        print("FAIL", e)
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
