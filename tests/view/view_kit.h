// Shared by the viewer's tests: fixture fonts, conversion and running bmfview.
#pragma once
#include "support/font_kit.h"
#include "support/run_bin.h"
#include "view/bmf_read.h"
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using px_set = std::set<std::pair<int, int>>;

// The ink of a source image in glyph coordinates (x right of the origin,
// y down from the baseline), as a record of it should hold it.
px_set src_ink(const glyph_img &img, const glyph_img &metrics);
// The ink of a record, from the reader; every inked value must be 7.
px_set glyph_ink(const bmf_glyph &g, bool &only_full);

// A font with the given cmap and bitmap tables.
bytes font_of(const bytes &cmap, const std::vector<strike_src> &strikes);

// bmfview's exit status and its standard output and error.
struct view_res {
    int status = -1;
    std::string out, err;
};
view_res run_view(const std::vector<std::string> &args, const scratch &s);

// Reads a converted file or fails the test.
bool read_bmf(const std::string &path, std::vector<unsigned char> &buf, bmf_font &f,
              std::string &err);
