// The bitmap export: names, character map, hash size, then the strikes.
//
// With more than one job the export begins before the TrueType output is
// written and goes on beside it; its lines and files still come out after
// the TrueType file's, exactly as if it had run after it.
#pragma once
#include <memory>
#include <string>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "cmap/cmap_choice.h"
#include "sfnt_in/sfnt_face.h"

struct bmf_export;
struct bmf_export_end {
    void operator()(bmf_export *x) const;
};
using bmf_export_ptr = std::unique_ptr<bmf_export, bmf_export_end>;

// Begins the export of f, its codes from the map cm chose, to ofn_<size>
// files in sink (on other threads when jobs > 1): bmf files with bmf, BDF
// files (ofn_<size>.bdf) with bdf, or both. Both must outlive the export.
// A face without strikes ends the run with its missing table.
bmf_export_ptr begin_bmf(const sfnt_face &f, const cmap_choice &cm, glyphwain::sink &sink,
                         const std::string &ofn, int jobs, bool bmf, bool bdf);

// The lines an export begins with: "create bmf" with bmf, "create bdf" with bdf.
void bmf_heads(bool bmf, bool bdf, logbuf &log);

// Prints "create bmf" (and "create bdf") and does the rest in order: each
// line, each error and each file as a serial run has them. Returns the BDF
// files written.
uint32_t end_bmf(bmf_export &x, logbuf &log);
