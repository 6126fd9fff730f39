// A glyph's pixels as closed contours along their edges: what a renderer
// fills with the nonzero rule to give back exactly those pixels.
#pragma once
#include <cstddef>
#include <cstdint>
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

// The edges between ink and blank, joined into contours that keep the ink
// on their right: outer contours run clockwise and holes counter-clockwise.
// Only corners are points (a run of pixels is one edge), and no contour
// passes a corner twice, so pixels that meet only at a corner lie in
// separate contours and no contour touches itself.
px_outline trace_px(const px_img &im);
