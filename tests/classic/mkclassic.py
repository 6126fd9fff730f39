#!/usr/bin/python3
"""Makes classic Mac font suitcases (bare resource forks) for the tests.

Two kinds: Terminus through fondu's ufond (FontForge writes BDF from the
Debian OTB first), and suitcases of our own writer for what ufond does not
make: FONT resources, several styles and sizes, a second family of another
script, glyph-width and image-height tables, kerning offsets.

    mkclassic.py OUTDIR    writes the suitcases, prints their paths
"""
import os
import random
import shutil
import struct
import subprocess
import sys

TERMINUS = "/usr/share/fonts/opentype/terminus"


# --- NFNT/FONT, FOND and the resource fork ----------------------------------

def nfnt(chars, first, last, ascent, descent, kern_max=0, ftype=0x9000, missing=None,
         leading=0):
    """chars: {code: (rows, offset, width, frac or None)}, rows strings of
    '#' and '.' (ascent + descent of them, one width)."""
    height = ascent + descent
    count = last - first + 3
    imgs = []
    for i in range(count):
        c = first + i
        if i == count - 2:
            imgs.append(missing or (["#"] * height, 0, 2, None))
        elif i < count - 2 and c in chars:
            imgs.append(chars[c])
        else:
            imgs.append(None)
    loc, bits = [], 0
    for g in imgs:
        loc.append(bits)
        if g:
            bits += len(g[0][0]) if g[0] else 0
    row_words = (bits + 15) // 16
    strike = bytearray(height * row_words * 2)
    for i, g in enumerate(imgs):
        if not g:
            continue
        for y, row in enumerate(g[0]):
            for x, p in enumerate(row):
                if p == "#":
                    col = loc[i] + x
                    strike[y * row_words * 2 + col // 8] |= 0x80 >> (col % 8)
    wid_max = max((g[2] for g in imgs if g), default=0)
    rect_w = max((len(g[0][0]) for g in imgs if g and g[0]), default=0)
    ow_at = 26 + len(strike) + 2 * count
    owt = (ow_at - 16) // 2
    hdr = struct.pack(">13h", ftype - 0x10000 if ftype > 0x7FFF else ftype, first, last,
                      wid_max, kern_max, owt >> 16 if owt > 0xFFFF else -descent, rect_w,
                      height, owt & 0xFFFF if owt < 0x8000 else (owt & 0xFFFF) - 0x10000,
                      ascent, descent, leading, row_words)
    out = bytearray(hdr) + strike
    out += struct.pack(">%dH" % count, *loc)
    out += struct.pack(">%dH" % count,
                       *[(g[1] << 8 | g[2]) if g else 0xFFFF for g in imgs])
    if ftype & 2:
        out += struct.pack(">%dH" % count,
                           *[(g[3] if g[3] is not None else g[2] << 8) if g else 0
                             for g in imgs])
    if ftype & 1:
        hs = []
        for g in imgs:
            ink = [y for y, r in enumerate(g[0]) if "#" in r] if g else []
            hs.append(ink[0] << 8 | (ink[-1] - ink[0] + 1) if ink else 0)
        out += struct.pack(">%dH" % count, *hs)
    return bytes(out)


def fond(fam_id, ents, ascent=0xC00, descent=0xFC00):
    """ents: [(size, style, resource id)]."""
    hdr = struct.pack(">HhhhHHhh", 0x1000, fam_id, 0, 255, ascent, descent, 0, 0x800)
    hdr += bytes(52 - len(hdr) - 2) + struct.pack(">H", 2)   # ffVersion 2
    body = struct.pack(">H", len(ents) - 1)
    for size, style, rid in sorted(ents):
        body += struct.pack(">HHh", size, style, rid)
    return hdr + body


def res_fork(resources):
    """resources: [(type, id, name or None, data)] -> resource fork bytes."""
    types = {}
    for t, rid, name, data in resources:
        types.setdefault(t, []).append((rid, name, data))
    data_area, names = bytearray(), bytearray()
    reflists = []
    for t, items in types.items():
        refs = []
        for rid, name, data in items:
            noff = 0xFFFF
            if name is not None:
                noff = len(names)
                nb = name.encode("mac_roman")
                names += bytes([len(nb)]) + nb
            refs.append(struct.pack(">hHI", rid, noff, len(data_area)) + bytes(4))
            data_area += struct.pack(">I", len(data)) + data
        reflists.append((t, refs))
    type_list = struct.pack(">H", len(reflists) - 1)
    ref_bytes = bytearray()
    ref_at = 2 + 8 * len(reflists)
    for t, refs in reflists:
        type_list += t.encode("ascii") + struct.pack(">HH", len(refs) - 1,
                                                     ref_at + len(ref_bytes))
        for r in refs:
            ref_bytes += r
    data_off = 256
    map_body = type_list + ref_bytes
    name_off = 28 + len(map_body)
    map_len = name_off + len(names)
    map_off = data_off + len(data_area)
    head = struct.pack(">IIII", data_off, map_off, len(data_area), map_len)
    mp = head + bytes(4 + 2 + 2) + struct.pack(">HH", 28, name_off) + map_body + names
    return head + bytes(data_off - 16) + bytes(data_area) + mp


# --- Our own suitcases ------------------------------------------------------

def random_chars(rng, codes, ascent, descent, max_w=14, frac=False):
    chars = {}
    height = ascent + descent
    for c in codes:
        w = rng.choice([0, 1, 2, 3, 5, 7, 8, 9, 13, max_w]) if c != 0x20 else 0
        density = rng.choice([0.0, 0.2, 0.5, 0.9])
        rows = ["".join("#" if rng.random() < density else "." for _ in range(w))
                for _ in range(height)]
        off = rng.randrange(0, 4)
        adv = max(0, w + rng.randrange(-1, 3))
        fr = None
        if frac:
            # The whole width beside a fractional one is that one rounded.
            fr = adv * 256 + rng.choice([0, 0x40, 0x7F, 0x80, 0xC0])
            adv = (fr + 128) >> 8
        chars[c] = (rows, off, adv, fr)
    return chars


def own_suitcases():
    """[(file name, [(type, id, name, data)])] of our writer."""
    rng = random.Random(5)
    roman = [c for c in range(0x20, 0x100) if c % 7 != 3]   # some codes absent
    gw = 1200   # the first family's id
    a9 = random_chars(rng, range(0x00, 0x100), 7, 2)   # control codes too
    a12 = random_chars(rng, roman, 9, 3, frac=True)
    a12b = random_chars(rng, roman, 9, 3, max_w=16)
    a10i = random_chars(rng, range(0x21, 0x7F), 8, 2)
    # A FONT: its id packs family and size.
    font_fam = 37
    f14 = random_chars(rng, range(0x20, 0x80), 11, 3, max_w=20)
    fam1 = [
        ("NFNT", 1300, None, nfnt(a9, 0x00, 0xFF, 7, 2, kern_max=-2)),
        ("NFNT", 1301, None, nfnt(a12, 0x20, 0xFF, 9, 3, kern_max=-1, ftype=0x9003)),
        ("NFNT", 1302, None, nfnt(a12b, 0x20, 0xFF, 9, 3, kern_max=-3, ftype=0x9001)),
        ("NFNT", 1303, None, nfnt(a10i, 0x21, 0x7E, 8, 2, ftype=0x9002)),
        ("FONT", font_fam * 128 + 14, None, nfnt(f14, 0x20, 0x7F, 11, 3, kern_max=-1)),
    ]
    fond1 = ("FOND", gw, "Gwtest", fond(gw, [(9, 0, 1300), (12, 0, 1301), (12, 1, 1302),
                                             (10, 2, 1303), (14, 3, font_fam * 128 + 14)]))
    # A second family, Cyrillic by its id, with codes from 0x80 up.
    cyr_id = 16384 + 512 * 6 + 2
    c10 = random_chars(rng, range(0x41, 0x100), 8, 2)
    fam2 = [("NFNT", 1400, None, nfnt(c10, 0x41, 0xFF, 8, 2)),
            ("FOND", cyr_id, "Gwcyr", fond(cyr_id, [(10, 0, 1400)]))]
    # A family of every other style word, combined, and a bit beyond them.
    st_id = 1500
    styles = [0x04, 0x08, 0x10, 0x20, 0x40, 0x24, 0x7F, 0x80]
    fam3 = [("NFNT", 1500 + i, None,
             nfnt(random_chars(rng, range(0x30, 0x5B), 6, 2, max_w=7), 0x30, 0x5A, 6, 2))
            for i in range(len(styles))]
    fam3.append(("FOND", st_id, "Gwstyl\u00e9s",
                 fond(st_id, [(8 + i, st, 1500 + i) for i, st in enumerate(styles)])))
    return [("gwtest.rsrc", fam1 + [fond1] + fam2), ("gwstyles.rsrc", fam3)]


# --- Terminus through ufond ---------------------------------------------------

def terminus_suitcase(work):
    """Writes BDF strikes of three Terminus styles and has ufond make one
    family of them; returns the suitcase's path or None without the tools."""
    try:
        import fontforge
    except ImportError:
        return None
    if not shutil.which("ufond") or not os.path.isdir(TERMINUS):
        return None
    bdfs = []
    for style, sizes in (("normal", (12, 16, 24)), ("bold", (12, 16)), ("oblique", (14,))):
        f = fontforge.open(os.path.join(TERMINUS, "terminus-%s.otb" % style))
        # With an empty extension FontForge writes the strikes alone, as t-<style>-<size>.bdf.
        f.generate(os.path.join(work, "t-%s." % style), bitmap_type="bdf")
        f.close()
        bdfs += [os.path.join(work, "t-%s-%d.bdf" % (style, s)) for s in sizes]
    subprocess.run(["ufond", "-res"] + [os.path.basename(b) for b in bdfs], cwd=work,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = [n for n in os.listdir(work) if n.endswith(".rsrc")]
    return [os.path.join(work, n) for n in out]


def make_all(outdir):
    os.makedirs(outdir, exist_ok=True)
    paths = []
    for name, res in own_suitcases():
        p = os.path.join(outdir, name)
        with open(p, "wb") as fh:
            fh.write(res_fork(res))
        paths.append(p)
    work = os.path.join(outdir, "terminus")
    os.makedirs(work, exist_ok=True)
    paths += terminus_suitcase(work) or []
    return paths


if __name__ == "__main__":
    for p in make_all(sys.argv[1]):
        print(p)
