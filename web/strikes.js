// The bitmap strike sizes of a TrueType file, from its EBLC (or Apple's
// bloc) table: the sizes its preview is drawn at. Every read is checked
// against the file's length; a file that does not parse has none.
"use strict";

function strikeSizes(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = bytes.length;
  if (n < 12)
    return [];
  const tables = v.getUint16(4);
  for (let i = 0, p = 12; i < tables && p + 16 <= n; i++, p += 16) {
    const tag = String.fromCharCode(bytes[p], bytes[p + 1], bytes[p + 2], bytes[p + 3]);
    if (tag !== "EBLC" && tag !== "bloc")
      continue;
    const off = v.getUint32(p + 8), len = v.getUint32(p + 12);
    if (off + len > n || len < 8)
      return [];
    const count = Math.min(v.getUint32(off + 4), Math.floor((len - 8) / 48));
    const sizes = new Set();
    for (let k = 0; k < count; k++)
      sizes.add(bytes[off + 8 + 48 * k + 45]);   // ppemY
    return Array.from(sizes).filter((s) => s > 0).sort((a, b) => a - b);
  }
  return [];
}
