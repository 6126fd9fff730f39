// window.glyphwain: the converter in the page, on the module glyphwain.js
// loads. Appended to glyphwain.js by the web build (--extern-post-js).
//
//   await glyphwain.ready;
//   const r = await glyphwain.convert(files, ["-be"], "out");
//   // r.status, r.lines, r.diagnostics as the command line gives them;
//   // r.outputs: [{name, type, data}], data a Uint8Array
//   const lines = await glyphwain.list(files);
//
// files: File objects or {name, data: Uint8Array}; a companion is named as
// it lies beside its file (._name, or its __MACOSX/... path), and the first
// file that is not one is the input. Each call frees in the module all it
// used; the outputs it returns are copies the module does not hold.
(function () {
  "use strict";
  let mod = null;
  const ready = glyphwain_module().then((m) => {
    mod = m;
  });

  async function fileOf(f) {
    if (typeof Blob !== "undefined" && f instanceof Blob)
      return { name: f.webkitRelativePath || f.name, data: new Uint8Array(await f.arrayBuffer()) };
    return { name: String(f.name), data: f.data instanceof Uint8Array ? f.data : new Uint8Array(f.data) };
  }

  function lines(p) {
    const a = mod.UTF8ToString(p).split("\n");
    if (a[a.length - 1] === "") a.pop();
    return a;
  }

  // One run, start to end without yielding, so that calls never overlap.
  function run(files, options, out) {
    const held = [];
    const str = (s) => {
      const n = mod.lengthBytesUTF8(s) + 1;
      const p = mod._malloc(n);
      mod.stringToUTF8(s, p, n);
      held.push(p);
      return p;
    };
    const s = mod._gw_begin();
    try {
      for (const f of files) {
        // The session frees the bytes; malloc(0) may give no pointer.
        const p = mod._malloc(Math.max(f.data.length, 1));
        mod.HEAPU8.set(f.data, p);
        mod._gw_add(s, str(f.name), p, f.data.length);
      }
      const argv = mod._malloc(4 * Math.max(options.length, 1));
      held.push(argv);
      options.forEach((o, i) => {
        const p = str(String(o));
        mod.HEAPU32[(argv >>> 2) + i] = p;
      });
      const status = mod._gw_run(s, options.length, argv, out === null ? 0 : str(String(out)));
      const outputs = [];
      for (let i = 0, n = mod._gw_outs(s); i < n; i++) {
        const p = mod._gw_out_data(s, i) >>> 0;
        const len = mod._gw_out_size(s, i) >>> 0;
        outputs.push({
          name: mod.UTF8ToString(mod._gw_out_name(s, i)),
          type: mod.UTF8ToString(mod._gw_out_type(s, i)),
          data: mod.HEAPU8.slice(p, p + len),
        });
      }
      return { status, lines: lines(mod._gw_lines(s)), diagnostics: lines(mod._gw_diags(s)), outputs };
    } finally {
      held.forEach((p) => mod._free(p));
      mod._gw_end(s);
    }
  }

  async function convert(files, options = [], outputname = "out") {
    await ready;
    const fs = await Promise.all(Array.from(files, fileOf));
    return run(fs, Array.from(options), outputname);
  }

  async function list(files) {
    await ready;
    const fs = await Promise.all(Array.from(files, fileOf));
    return run(fs, ["--list"], null).lines;
  }

  const api = { ready, convert, list };
  // The module itself, for a test that looks at its heap.
  Object.defineProperty(api, "module", { get: () => mod });
  globalThis.glyphwain = api;
})();
