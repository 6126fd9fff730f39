#!/usr/bin/python3
"""Writes src/platform/cs_data.cpp: the charsets of the Mac scripts that
have no table of the program's own (Shift-JIS, Big5, EUC-KR, GB2312, Mac
Cyrillic, Mac Central European), as glibc's iconv converts them. Every
build reads these tables, so that a build on a C library with other
charsets, or none, converts each script as the native build always has.

Each code is converted alone, as the program did through iconv: one byte
up to 0xFF, else two, high byte first. A code keeps its character when the
conversion takes every byte and gives exactly one character; any other
code has none. None of these conversions is irreversible (the script stops
if one is), so the program's two ways of asking iconv agreed on them.

usage: tools/mkcharsets.py [OUT.cpp]   (run on Debian 12's glibc)
"""
import ctypes
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, ".."))

# Mac script code, glibc's charset name, C name of its tables.
CHARSETS = [
    (1, "SHIFT_JIS", "sjis"),
    (2, "BIG5", "big5"),
    (3, "EUC-KR", "euc_kr"),
    (7, "MAC-CYRILLIC", "mac_cyrillic"),
    (25, "GB2312", "gb2312"),
    (29, "MAC-CENTRALEUROPE", "mac_central_eur"),
]
NONE = 0xFFFF  # no character: never one glibc gives for these charsets

libc = ctypes.CDLL("libc.so.6", use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
libc.iconv_close.argtypes = [ctypes.c_void_p]


def converter(cs):
    cd = libc.iconv_open(b"UCS-4BE", cs.encode())
    if cd is None or cd == ctypes.c_void_p(-1).value:
        sys.exit("mkcharsets: glibc has no %s" % cs)
    inb = ctypes.create_string_buffer(2)
    outb = ctypes.create_string_buffer(16)

    def conv(data):
        """The one character of data, or None."""
        libc.iconv(cd, None, None, None, None)
        inb.raw = data + b"\0" * (2 - len(data))
        ip = ctypes.c_char_p(ctypes.addressof(inb))
        op = ctypes.c_char_p(ctypes.addressof(outb))
        il = ctypes.c_size_t(len(data))
        ol = ctypes.c_size_t(16)
        r = libc.iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
        if r == ctypes.c_size_t(-1).value or il.value != 0 or 16 - ol.value != 4:
            return None
        if r != 0:
            sys.exit("mkcharsets: %s takes %s irreversibly" % (cs, data.hex()))
        return int.from_bytes(outb.raw[:4], "big")

    return conv


def tables(cs):
    conv = converter(cs)
    got = {}
    for code in range(0x10000):
        u = conv(bytes([code]) if code <= 0xFF else bytes([code >> 8, code & 0xFF]))
        if u is None:
            continue
        if u >= NONE:
            sys.exit("mkcharsets: %s gives U+%04X, outside the tables' range" % (cs, u))
        got[code] = u
    one = [got.get(b, NONE) for b in range(256)]
    two = {c: u for c, u in got.items() if c > 0xFF}
    return one, two


def rows(vals, fmt="0x%04X"):
    out = []
    for i in range(0, len(vals), 16):
        out.append("    " + ",".join(fmt % v for v in vals[i:i + 16]) + ",")
    return "\n".join(out)


def main():
    dst = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "platform", "cs_data.cpp")
    parts = [
        "// Made by tools/mkcharsets.py from glibc's iconv: do not edit.\n"
        "// Each charset: its single bytes; then, when it has two-byte codes, the\n"
        "// row of each lead byte that begins one (0: none) and the rows, a\n"
        "// character for each trail byte of its range. 0xFFFF is no character.\n"
        '#include "platform/charset.h"\n'
    ]
    ents = []
    for enc, cs, cname in CHARSETS:
        one, two = tables(cs)
        parts.append("\nstatic const uint16_t %s_one[256] = {\n%s\n};\n" % (cname, rows(one)))
        if two:
            # Only the leads that begin a character get a row.
            leads = sorted({c >> 8 for c in two})
            trails = [c & 0xFF for c in two]
            t0, t1 = min(trails), max(trails)
            row = [0] * 256
            for k, l in enumerate(leads):
                row[l] = k + 1
            block = [two.get(l << 8 | t, NONE) for l in leads for t in range(t0, t1 + 1)]
            parts.append("\nstatic const uint8_t %s_row[256] = {\n%s\n};\n" %
                         (cname, rows(row, "%d")))
            parts.append("\nstatic const uint16_t %s_two[%d] = {\n%s\n};\n" %
                         (cname, len(block), rows(block)))
            ents.append('    {%d, "%s", %s_one, %s_row, 0x%02X, 0x%02X, %s_two},' %
                        (enc, cs, cname, cname, t0, t1, cname))
        else:
            ents.append('    {%d, "%s", %s_one, nullptr, 1, 0, nullptr},' % (enc, cs, cname))
    parts.append("\nconst cs_table cs_tables[cs_count] = {\n%s\n};\n" % "\n".join(ents))
    with open(dst, "w") as f:
        f.write("".join(parts))


if __name__ == "__main__":
    main()
