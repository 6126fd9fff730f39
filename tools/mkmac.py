#!/usr/bin/python3
"""Makes a Macintosh-style copy of one face of a TrueType font or collection:
version word "true", EBDT/EBLC renamed bdat/bloc, every other table as it is.

Usage: /usr/bin/python3 tools/mkmac.py SRC OUT [FACE]
"""
import struct
import sys


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def word_sum(b):
    b = pad4(b)
    return sum(struct.unpack(">%dI" % (len(b) // 4), b)) & 0xFFFFFFFF


def tables_of(data, face):
    off = 0
    if data[:4] == b"ttcf":
        (count,) = struct.unpack_from(">I", data, 8)
        if face >= count:
            raise SystemExit("the collection has %d faces" % count)
        (off,) = struct.unpack_from(">I", data, 12 + 4 * face)
    (n,) = struct.unpack_from(">H", data, off + 4)
    out = {}
    for i in range(n):
        tag, _, o, ln = struct.unpack_from(">4sIII", data, off + 12 + 16 * i)
        tag = tag.decode("latin-1")
        out[{"EBDT": "bdat", "EBLC": "bloc"}.get(tag, tag)] = data[o:o + ln]
    return out


def write_sfnt(tables):
    tags = sorted(tables, key=lambda t: t.encode("latin-1"))
    n = len(tags)
    p = 1
    while 2 * p <= n:
        p *= 2
    head = struct.pack(">4sHHHH", b"true", n, 16 * p, p.bit_length() - 1, 16 * n - 16 * p)
    pos, body = 12 + 16 * n, []
    for t in tags:
        head += struct.pack(">4sIII", t.encode("latin-1"), word_sum(tables[t]), pos, len(tables[t]))
        body.append(pad4(tables[t]))
        pos += len(body[-1])
    return head + b"".join(body)


def main(argv):
    if len(argv) not in (2, 3):
        raise SystemExit(__doc__.strip().split("\n")[-1])
    with open(argv[0], "rb") as f:
        data = f.read()
    with open(argv[1], "wb") as f:
        f.write(write_sfnt(tables_of(data, int(argv[2]) if len(argv) == 3 else 0)))


if __name__ == "__main__":
    main(sys.argv[1:])
