// The run's error lines in plain words: each "error : " line it printed
// with a sentence for its kind, as the README's table of error
// kinds sorts them (src/run/err_kind.cpp).
"use strict";

const ERROR_KINDS = [
  ["starts", "glyphwain  ver.", "The converter was called wrongly: a fault of this page."],
  ["starts", "cannot open inp-file", "The file could not be read."],
  ["starts", "cannot make a temporary file for the BinHex stream", "The file could not be read."],
  ["starts", "file is not macttf", "This is not a Mac font that glyphwain reads."],
  ["holds", " is not TrueType (version ", "This is not a Mac font that glyphwain reads."],
  ["holds", " is a stub, no bitmap", "This is not a Mac font that glyphwain reads."],
  ["starts", "every face is a stub, no bitmap", "This is not a Mac font that glyphwain reads."],
  ["starts", "no face ", "The file has no such face."],
  ["starts", "not found table[bloc]", "The font has no bitmaps for the bitmap outputs."],
  ["starts", "not found table[EBLC]", "The font has no bitmaps for the bitmap outputs."],
  ["starts", "no bdf file written", "The font has no bitmaps for the bitmap outputs."],
  ["starts", "no strike gave a glyph", "The font has no bitmaps for the bitmap outputs."],
  ["starts", "not found table", "The font is damaged."],
  ["starts", "broken table[", "The font is damaged."],
  ["starts", "broken BinHex", "The font is damaged."],
  ["ends", " has no bitmap font that could be read", "The font is damaged."],
  ["holds", ": every font of the classic family was refused", "The font is damaged."],
  ["starts", "not support cmap format", "The font uses something glyphwain does not convert."],
  ["starts", "converted cmap outgrows format 4", "The font uses something glyphwain does not convert."],
  ["starts", "cannot open out-file(", "An output could not be written."],
  ["starts", "cannot write out-file(", "An output could not be written."],
  ["holds", ") is the inp-file", "An output could not be written."],
  ["ends", " too large", "An output would be too large."],
  ["starts", "out of memory", "The page ran out of memory."],
  ["ends", " faces failed", "Some faces of the file could not be converted."],
];

function plainError(msg) {
  for (const [at, text, words] of ERROR_KINDS) {
    if (at === "starts" ? msg.startsWith(text) : at === "ends" ? msg.endsWith(text) : msg.includes(text))
      return words;
  }
  return "The font is damaged.";
}

// [{words, line}] for each error line of the run's output (its standard
// output, where the command line prints them); a run that failed without
// one still gets a line, so that no failure passes unseen.
function errorLines(lines, diagnostics, status) {
  const out = [];
  for (const line of lines)
    if (line.startsWith("error : "))
      out.push({ words: plainError(line.slice(8)), line });
  if (status !== 0 && out.length === 0)
    out.push({ words: "The conversion failed.", line: diagnostics[diagnostics.length - 1] || "exit status " + status });
  return out;
}
