// A glyph's pixels as closed contours along their edges: what a renderer
// fills with the nonzero rule to give back exactly those pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A corner of the pixel grid: x to the right, y up, in pixels from the
// image's bottom-left corner (or, once placed, in font units).
struct px_pt {
    int32_t x = 0, y = 0;
};

// Contours one after another, as glyf holds them: contour i is the points
// from ends[i - 1] (0 for the first) up to ends[i].
struct px_outline {
    std::vector<px_pt> pts;
    std::vector<uint32_t> ends;
};

// One bit a pixel, rows top first, each row_bytes long, most significant
// bit leftmost.
struct px_img {
    const unsigned char *bits = nullptr;
    uint32_t row_bytes = 0;
    int w = 0, h = 0;
};

// The tracer's working rooms, kept from glyph to glyph so that a face's
// glyphs cost no allocation each. Rows of the grid's corners, y up, nw
// words a row: corner x is bit x % 64 of word x / 64.
struct trace_scratch {
    size_t nw = 0;                   // words a row
    std::vector<uint64_t> px;        // the pixels, rows y - 1 = -1 .. h (blank at both ends)
    // Per direction, the edges leaving each corner; a walk clears those it
    // takes at the corners it stops at, the only ones it looks at.
    std::vector<uint64_t> edge[4];
    std::vector<uint64_t> saddle;    // corners two edges leave: pixels meeting only there
    // The corners a walk stops at: all but those an edge passes straight
    // through.
    std::vector<uint64_t> stop;
    std::vector<px_pt> path;
    // The saddles (and the walk's start) on the path: corner and position,
    // in the order of the path.
    std::vector<std::pair<px_pt, size_t>> on;
};

// The edges between ink and blank, joined into contours that keep the ink
// on their right: outer contours run clockwise and holes counter-clockwise.
// Only corners are points (a run of pixels is one edge), and no contour
// passes a corner twice, so pixels that meet only at a corner lie in
// separate contours and no contour touches itself. o is replaced.
void trace_px(const px_img &im, trace_scratch &s, px_outline &o);
px_outline trace_px(const px_img &im);
