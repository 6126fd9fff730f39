// Reads a zip in the page: the central directory walked with every offset
// and length checked against the bytes before it is read, stored entries
// copied and deflate ones inflated by the browser's
// DecompressionStream('deflate-raw'), each held to its stated size and CRC.
// Anything else (zip64, encryption, other methods, split archives) is
// refused with an error that says so.
"use strict";

// Stated sizes are trusted only up to this much in all, so that a small zip
// cannot claim the page's whole memory.
const ZIP_READ_LIMIT = 1 << 30;

function zipFail(msg) {
  throw new Error(msg);
}

function zipIsZip(bytes) {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b &&
    (bytes[2] === 3 && bytes[3] === 4 || bytes[2] === 5 && bytes[3] === 6);
}

// The end record: the last signature that leaves room for its comment.
function zipEnd(b, v) {
  const last = b.length - 22;
  for (let i = last; i >= 0 && i >= last - 0xffff; i--) {
    if (v.getUint32(i, true) === 0x06054b50 && i + 22 + v.getUint16(i + 20, true) <= b.length)
      return i;
  }
  return zipFail("not a zip (no end of central directory)");
}

function zipName(raw, utf8) {
  let s;
  try {
    s = new TextDecoder("utf-8", { fatal: true }).decode(raw);
  } catch (e) {
    // Not UTF-8 though it says so, or an old DOS name: read it byte by byte.
    s = new TextDecoder(utf8 ? "utf-8" : "windows-1252").decode(raw);
  }
  // Only a path below the zip's top: no root, no "." or ".." steps.
  return s.replace(/\\/g, "/").split("/").filter((p) => p !== "" && p !== "." && p !== "..").join("/");
}

// The entries the central directory lists, checked but not yet read.
function zipEntries(b) {
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const end = zipEnd(b, v);
  if (v.getUint16(end + 4, true) !== 0 || v.getUint16(end + 6, true) !== 0)
    zipFail("a zip split over several files");
  const count = v.getUint16(end + 10, true);
  const cdSize = v.getUint32(end + 12, true);
  const cdOff = v.getUint32(end + 16, true);
  if (count === 0xffff || cdSize === 0xffffffff || cdOff === 0xffffffff)
    zipFail("a zip64 archive, which this page does not read");
  if (cdOff + cdSize > end)
    zipFail("a damaged zip (its directory runs past its end)");
  const cdEnd = cdOff + cdSize;
  const out = [];
  let total = 0;
  for (let k = 0, p = cdOff; k < count; k++) {
    if (p + 46 > cdEnd || v.getUint32(p, true) !== 0x02014b50)
      zipFail("a damaged zip (entry " + (k + 1) + " of its directory)");
    const flags = v.getUint16(p + 8, true);
    const method = v.getUint16(p + 10, true);
    const crc = v.getUint32(p + 16, true);
    const csize = v.getUint32(p + 20, true);
    const size = v.getUint32(p + 24, true);
    const nlen = v.getUint16(p + 28, true);
    const next = p + 46 + nlen + v.getUint16(p + 30, true) + v.getUint16(p + 32, true);
    const loc = v.getUint32(p + 42, true);
    if (next > cdEnd)
      zipFail("a damaged zip (entry " + (k + 1) + " of its directory)");
    const raw = b.subarray(p + 46, p + 46 + nlen);
    const name = zipName(raw, (flags & 0x800) !== 0);
    p = next;
    if (raw.length && raw[raw.length - 1] === 0x2f)
      continue;   // a folder
    if (flags & 1)
      zipFail(name + ": encrypted, which this page does not read");
    if (method !== 0 && method !== 8)
      zipFail(name + ": compression method " + method + ", which this page does not read " +
              "(only stored and deflate)");
    if (csize === 0xffffffff || size === 0xffffffff || loc === 0xffffffff)
      zipFail(name + ": a zip64 entry, which this page does not read");
    if (loc + 30 > cdOff || v.getUint32(loc, true) !== 0x04034b50)
      zipFail(name + ": a damaged zip (no local header where the directory points)");
    const start = loc + 30 + v.getUint16(loc + 26, true) + v.getUint16(loc + 28, true);
    if (start + csize > cdOff)
      zipFail(name + ": a damaged zip (the data runs past the directory)");
    if (method === 0 && csize !== size)
      zipFail(name + ": a damaged zip (a stored entry of two sizes)");
    total += size;
    if (total > ZIP_READ_LIMIT)
      zipFail("a zip that unpacks to more than " + (ZIP_READ_LIMIT >> 20) + " MB");
    if (name)
      out.push({ name, method, crc, size, data: b.subarray(start, start + csize) });
  }
  return out;
}

// Inflates src into exactly size bytes; more or fewer is an error.
async function zipInflate(src, size) {
  const ds = new DecompressionStream("deflate-raw");
  const w = ds.writable.getWriter();
  w.write(src).catch(() => {});
  w.close().catch(() => {});
  const r = ds.readable.getReader();
  const out = new Uint8Array(size);
  let n = 0;
  for (;;) {
    const { done, value } = await r.read();
    if (done)
      break;
    if (n + value.length > size) {
      r.cancel().catch(() => {});
      zipFail("inflates past its stated size");
    }
    out.set(value, n);
    n += value.length;
  }
  if (n !== size)
    zipFail("inflates to " + n + " bytes, not the " + size + " stated");
  return out;
}

// [{name, data}] of the zip's files, its folders left out.
async function zipRead(bytes) {
  const files = [];
  for (const e of zipEntries(bytes)) {
    let data;
    try {
      data = e.method === 0 ? e.data.slice() : await zipInflate(e.data, e.size);
    } catch (err) {
      zipFail(e.name + ": " + (err.message || err));
    }
    if (crc32(data) !== e.crc)
      zipFail(e.name + ": its CRC does not match (a damaged zip)");
    files.push({ name: e.name, data });
  }
  return files;
}
