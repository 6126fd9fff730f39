// Previews of converted fonts: each TrueType file loaded through the
// FontFace API draws a sample line at each of its sizes on a canvas. The
// canvas holds the sample alone (sizes are in its caption), so that ink on
// it is the font's.
"use strict";

const SAMPLE = "The quick brown fox jumps over the lazy dog 0123456789";
const PLAIN_SIZES = [12, 16, 24, 36];
let previewFamilies = 0;

// The sizes a TrueType file is shown at: its strikes; for a pixel-outline
// file the size in its name; else a few common ones.
function previewSizes(name, bytes) {
  const s = strikeSizes(bytes);
  if (s.length)
    return s;
  const m = /_(\d+)(?:_[^_]*)?\.ttf$/.exec(name);
  if (m && +m[1] > 0 && +m[1] <= 200)
    return [+m[1]];
  return PLAIN_SIZES;
}

// A loaded FontFace of bytes, added to the document; null when the browser
// refuses it (a font with bitmaps only: browsers drop those tables).
async function loadFace(bytes) {
  const ff = new FontFace("gw-preview-" + ++previewFamilies, bytes);
  try {
    await ff.load();
  } catch (e) {
    return null;
  }
  document.fonts.add(ff);
  return ff;
}

// Draws lines [{face, size}] on canvas, in CSS pixels scaled for the screen.
function drawLines(canvas, lines) {
  const g = canvas.getContext("2d");
  const pad = 6;
  let w = 0, h = pad;
  for (const l of lines) {
    g.font = l.size + "px '" + l.face.family + "'";
    w = Math.max(w, g.measureText(SAMPLE).width);
    h += Math.ceil(l.size * 1.4) + pad;
  }
  const scale = window.devicePixelRatio || 1;
  w = Math.min(Math.ceil(w) + 2 * pad, 4000);
  canvas.width = Math.ceil(w * scale);
  canvas.height = Math.ceil(h * scale);
  canvas.style.width = w + "px";
  g.scale(scale, scale);
  g.fillStyle = getComputedStyle(canvas).color || "#000";
  g.textBaseline = "alphabetic";
  let y = pad;
  for (const l of lines) {
    g.font = l.size + "px '" + l.face.family + "'";
    y += Math.ceil(l.size * 1.1);
    g.fillText(SAMPLE, pad, y);
    y += Math.ceil(l.size * 0.3) + pad;
  }
}

// The pixel-outline files (name, bytes) that stand for the bitmap-only
// TrueType file stem.ttf: stem_<size>.ttf, its style after the size.
function outlinesOf(stem, outputs) {
  const out = [];
  for (const o of outputs) {
    const m = /^(.*)_(\d+)((?:_[^_]*)?)\.ttf$/.exec(o.name);
    if (m && m[1] + m[3] === stem)
      out.push({ name: o.name, data: o.data, size: +m[2] });
  }
  return out.sort((a, b) => a.size - b.size);
}

// Fills figure with the preview of the TrueType output o. outlines(): a
// promise of pixel-outline outputs to draw instead when the browser refuses
// o. The figure's data-state says what came of it.
async function preview(figure, o, outlines) {
  const caption = document.createElement("figcaption");
  const canvas = document.createElement("canvas");
  figure.append(caption, canvas);
  const faces = [];
  try {
    let lines = [];
    const face = await loadFace(o.data);
    if (face) {
      faces.push(face);
      lines = previewSizes(o.name, o.data).map((size) => ({ face, size }));
      caption.textContent = o.name + " at " + lines.map((l) => l.size).join(", ") + " px";
    } else {
      const stem = o.name.replace(/\.ttf$/, "");
      for (const p of outlinesOf(stem, await outlines())) {
        const f = await loadFace(p.data);
        if (f) {
          faces.push(f);
          lines.push({ face: f, size: p.size });
        }
      }
      caption.textContent = o.name + " holds bitmaps only, which browsers do not draw; " +
        (lines.length ? "its strikes as pixel outlines at " + lines.map((l) => l.size).join(", ") + " px"
                      : "no preview");
    }
    canvas.setAttribute("role", "img");
    canvas.setAttribute("aria-label", "Sample text in " + o.name);
    if (lines.length) {
      drawLines(canvas, lines);
      figure.dataset.state = "drawn";
    } else {
      canvas.hidden = true;
      figure.dataset.state = "none";
    }
  } finally {
    // Drawn once: the faces need not stay in the document.
    faces.forEach((f) => document.fonts.delete(f));
  }
}
