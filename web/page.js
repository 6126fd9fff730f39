// The page: files, a folder or a zip dropped or picked are paired with their
// companions, each input converted on its own with the chosen outputs, and
// shown with its --list lines, its outputs to download, a preview and its
// errors; "download all" zips the whole drop.
"use strict";

const $ = (id) => document.getElementById(id);
let urls = [];          // the object URLs of the drop on show
let shown = null;       // its files, converted again when a choice changes
let generation = 0;     // a newer drop stops the one before it
let runs = 0;

const KINDS = {
  "application/x-truetype": "TrueType",
  "application/x-vnd.Be-bitmap-font": "bitmap font",
  "application/x-font-bdf": "BDF",
};

function el(tag, props = {}, ...kids) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === "dataset")
      Object.assign(e.dataset, v);
    else if (k in e)
      e[k] = v;
    else
      e.setAttribute(k, v);
  }
  e.append(...kids);
  return e;
}

function options() {
  return Array.from(document.querySelectorAll("#choices input[data-opt]:checked"), (i) => i.dataset.opt);
}

// The output name for an input: its file name without a short extension.
function stemOf(name) {
  const base = name.slice(name.lastIndexOf("/") + 1);
  return base.replace(/\.[A-Za-z0-9]{1,6}$/, "") || "font";
}

function sizeText(n) {
  if (n < 1024)
    return n + (n === 1 ? " byte" : " bytes");
  return n < 1 << 20 ? (n / 1024).toFixed(1) + " KB" : (n / 1048576).toFixed(1) + " MB";
}

function urlOf(blob) {
  const u = URL.createObjectURL(blob);
  urls.push(u);
  return u;
}

function setState(text, state) {
  $("state").textContent = text;
  if (state)
    document.body.dataset.state = state;
}

async function bytesOf(f) {
  return f.data || new Uint8Array(await f.blob.arrayBuffer());
}

// Zips in the drop unpacked where they lie; those that cannot be read, with
// why.
async function unpack(files) {
  const out = [], bad = [];
  for (const f of files) {
    if (/\.zip$/i.test(f.name)) {
      const b = await bytesOf(f);
      if (zipIsZip(b)) {
        const dir = f.name.slice(0, f.name.lastIndexOf("/") + 1);
        try {
          for (const e of await zipRead(b))
            out.push({ name: dir + e.name, data: e.data });
        } catch (e) {
          bad.push({ name: f.name, error: e.message || String(e) });
        }
        continue;
      }
    }
    out.push(f);
  }
  return { files: out, bad };
}

// The errors, then the diagnostics that say more (which file, why).
function errorBlock(errors, details = []) {
  return el("div", { className: "errors" }, ...errors.map((e) =>
    el("p", { className: "error" }, el("strong", {}, e.words), " ", el("code", {}, e.line))),
    ...details.map((d) => el("p", { className: "detail" }, el("code", {}, d))));
}

// One input: converted, then shown in its own section.
async function convertOne(inp, opts, results, zipped) {
  const given = await Promise.all([inp.file, ...inp.companions].map(async (f) =>
    ({ name: dropKey(f.name), data: await bytesOf(f) })));
  const stem = stemOf(inp.name);
  const lines = await glyphwain.list(given);
  const r = await glyphwain.convert(given, opts, stem);
  const id = "in-" + results.children.length;
  const sec = el("section", { className: "input", dataset: { input: inp.name }, "aria-labelledby": id },
    el("h3", { id }, inp.name));
  if (inp.companions.length)
    sec.append(el("p", { className: "with" }, "With its companion " +
      inp.companions.map((c) => dropKey(c.name)).join(", ")));
  const errors = errorLines(r.lines, r.diagnostics, r.status);
  if (errors.length)
    sec.append(errorBlock(errors, r.diagnostics));
  // The faces; an error --list printed is the conversion's too.
  const faces = lines.filter((l) => !l.startsWith("error : "));
  if (faces.length)
    sec.append(el("h4", {}, "Faces"), el("pre", { className: "list" }, faces.join("\n")));
  const dir = inp.name.slice(0, inp.name.lastIndexOf("/") + 1);
  if (r.outputs.length) {
    sec.append(el("h4", {}, "Outputs"), el("ul", { className: "outputs" }, ...r.outputs.map((o) => {
      zipped.push({ name: dir + o.name, data: o.data });
      return el("li", {},
        el("a", { href: urlOf(new Blob([o.data], { type: o.type })), download: o.name }, o.name), " ",
        el("span", { className: "size", dataset: { bytes: o.data.length } }, sizeText(o.data.length)), " ",
        el("span", { className: "kind" }, KINDS[o.type] || o.type));
    })));
  }
  const log = r.lines.concat(r.diagnostics);
  if (log.length)
    sec.append(el("details", {}, el("summary", {}, "The converter's messages"),
      el("pre", { className: "log" }, log.join("\n"))));
  const ttfs = r.outputs.filter((o) => o.name.endsWith(".ttf"));
  let previews = null;
  if (ttfs.length) {
    previews = el("div", { className: "previews" });
    sec.append(el("h4", {}, "Preview"), previews);
  }
  results.append(sec);
  // Bitmap-only files are drawn from their strikes as pixel outlines: the
  // outputs of --outline, converted for the preview when not chosen.
  let extra = null;
  const outlines = () => extra || (extra = opts.includes("--outline") ? Promise.resolve(r.outputs)
    : glyphwain.convert(given, ["--outline"].concat(opts.filter((o) => o === "--all-faces")), stem)
      .then((x) => x.outputs));
  for (const o of ttfs) {
    const fig = el("figure");
    previews.append(fig);
    await preview(fig, o, outlines);
  }
}

// Names made unique for the zip, the later ones numbered.
function uniqueNames(entries) {
  const seen = new Set();
  for (const e of entries) {
    let n = e.name;
    for (let k = 2; seen.has(n); k++)
      n = e.name.replace(/(\.[^./]*)?$/, " (" + k + ")$1");
    seen.add(n);
    e.name = n;
  }
  return entries;
}

async function convertDrop(files) {
  const gen = ++generation;
  // The last drop's downloads go with it.
  urls.forEach((u) => URL.revokeObjectURL(u));
  urls = [];
  const results = $("results");
  results.replaceChildren();
  $("all").replaceChildren();
  setState("Reading the files…", "busy");
  try {
    const { files: all, bad } = await unpack(files);
    if (gen !== generation)
      return;
    shown = files;
    for (const b of bad)
      results.append(el("section", { className: "input", dataset: { input: b.name } }, el("h3", {}, b.name),
        errorBlock([{ words: "This zip could not be unpacked.", line: b.error }])));
    const { inputs, orphans } = pairUp(all);
    if (orphans.length)
      results.append(el("p", { className: "orphans" }, "Companions without their file, left out: " +
        orphans.map((f) => dropKey(f.name)).join(", ")));
    const opts = options();
    const zipped = [];
    for (let i = 0; i < inputs.length; i++) {
      setState("Converting " + (i + 1) + " of " + inputs.length + ": " + inputs[i].name);
      // Let the page show that before the module takes the thread.
      await new Promise((r) => setTimeout(r, 0));
      if (gen !== generation)
        return;
      await convertOne(inputs[i], opts, results, zipped);
    }
    if (gen !== generation)
      return;
    if (zipped.length) {
      const zip = zipStored(uniqueNames(zipped));
      $("all").append(el("a", { id: "zip", href: urlOf(zip), download: "glyphwain-fonts.zip" },
        "Download all"), " (" + zipped.length + " files, " + sizeText(zip.size) + ", a zip)");
    }
    setState(inputs.length ? "Converted " + inputs.length + (inputs.length === 1 ? " file." : " files.")
                           : "No file to convert.", "done");
  } catch (e) {
    if (gen === generation)
      setState("The page failed: " + (e.message || e), "done");
  }
  if (gen === generation)
    document.body.dataset.runs = ++runs;
}

// The dropped files and folders, each file named by its path in the drop.
// The items must be taken before the event returns; their reading after.
function droppedFiles(dt) {
  const taken = [];
  for (const it of Array.from(dt.items || [])) {
    if (it.kind !== "file")
      continue;
    const entry = it.webkitGetAsEntry ? it.webkitGetAsEntry() : null;
    taken.push(entry ? { entry } : { file: it.getAsFile() });
  }
  if (!taken.length)
    for (const f of Array.from(dt.files || []))
      taken.push({ file: f });
  const out = [];
  const walk = async (entry) => {
    if (entry.isFile) {
      const file = await new Promise((ok, no) => entry.file(ok, no));
      out.push({ name: dropKey(entry.fullPath || file.name), blob: file });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        // A folder is read in batches until one comes back empty.
        const batch = await new Promise((ok, no) => reader.readEntries(ok, no));
        if (!batch.length)
          break;
        for (const e of batch)
          await walk(e);
      }
    }
  };
  return (async () => {
    for (const t of taken) {
      if (t.entry)
        await walk(t.entry);
      else if (t.file)
        out.push({ name: t.file.name, blob: t.file });
    }
    return out;
  })();
}

function picked(input) {
  const files = Array.from(input.files, (f) => ({ name: f.webkitRelativePath || f.name, blob: f }));
  input.value = "";   // the same files picked again convert again
  if (files.length)
    convertDrop(files);
}

$("files").addEventListener("change", (e) => picked(e.target));
$("folder").addEventListener("change", (e) => picked(e.target));
$("choices").addEventListener("change", () => {
  if (shown)
    convertDrop(shown);
});
document.addEventListener("dragover", (e) => {
  e.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", (e) => {
  if (!e.relatedTarget)
    document.body.classList.remove("dragging");
});
document.addEventListener("drop", async (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  let files;
  try {
    files = await droppedFiles(e.dataTransfer);
  } catch (err) {
    setState("The drop could not be read: " + (err.message || err));
    return;
  }
  convertDrop(files);
});

glyphwain.ready.then(() => {
  $("files").disabled = false;
  $("folder").disabled = false;
  setState("Ready: drop fonts, a folder or a zip on the page, or pick them.", "ready");
}, (e) => setState("The converter did not load: " + e, "failed"));
