// Which dropped files are companions and which file each belongs to: the
// command line's rule (src/run/companion.cpp), the top of the drop as the
// root, so that __MACOSX folders above a file are found as on disk.
"use strict";

// How many folders above a file a __MACOSX folder is looked for in.
const MACOSX_LEVELS = 64;

function dropKey(name) {
  return name.replace(/^\/+/, "");
}

function isCompanion(name) {
  const slash = name.lastIndexOf("/");
  if (name.slice(slash + 1).startsWith("._"))
    return true;
  const dirs = "/" + name.slice(0, slash + 1);
  return dirs.includes("/__MACOSX/") || dirs.endsWith("/.AppleDouble/");
}

// The names a companion of path may have, in the order they are tried.
function companionNames(path) {
  const slash = path.lastIndexOf("/");
  const dir = path.slice(0, slash + 1);
  const base = path.slice(slash + 1);
  const out = [dir + "._" + base, dir + ".AppleDouble/" + base];
  const real = "/" + path;
  const last = real.lastIndexOf("/");
  let cut = last;
  for (let k = 0; k < MACOSX_LEVELS; k++) {
    out.push(real.slice(0, cut) + "/__MACOSX/" + real.slice(cut + 1, last + 1) + "._" + base);
    if (cut === 0)
      break;
    cut = real.lastIndexOf("/", cut - 1);
  }
  return out.map(dropKey);
}

// files: [{name, ...}]. Each file that is not a companion, with the
// companions the drop has for it; and the companions no file claimed.
function pairUp(files) {
  const byName = new Map();
  for (const f of files)
    if (!byName.has(dropKey(f.name)))
      byName.set(dropKey(f.name), f);
  const used = new Set();
  const inputs = [];
  for (const f of files) {
    const name = dropKey(f.name);
    if (!name || isCompanion(name))
      continue;
    const companions = companionNames(name).map((n) => byName.get(n)).filter(Boolean);
    companions.forEach((c) => used.add(c));
    inputs.push({ name, file: f, companions });
  }
  const orphans = files.filter((f) => isCompanion(dropKey(f.name)) && !used.has(f));
  return { inputs, orphans };
}
