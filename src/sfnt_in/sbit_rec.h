// The records of the embedded bitmap tables, "bloc"/"EBLC" (where the
// images lie) and "bdat"/"EBDT" (the images), each declared once: its field
// offsets and its length. Readers and writers of these tables take every
// offset from here.
#pragma once

// bloc header: version, numSizes, then the bitmapSizeTables.
namespace bloc_head {
inline constexpr int version = 0, num_sizes = 4, len = 8;
}

// bitmapSizeTable: one strike.
namespace bst {
inline constexpr int array_off = 0,   // indexSubTableArrayOffset, from the start of bloc
    array_size = 4,                   // indexTablesSize
    num_sub = 8,                      // numberOfIndexSubTables
    color_ref = 12,                   // colorRef
    hori = 16, vert = 28,             // sbitLineMetrics
    start_glyph = 40, end_glyph = 42, ppem_x = 44, ppem_y = 45,
    depth = 46,                       // bitDepth
    flags = 47, len = 48;
// flags: the small metrics of the strike are horizontal, vertical.
inline constexpr int flag_hori = 1, flag_vert = 2;
}

// sbitLineMetrics: hori and vert of a bitmapSizeTable.
namespace line_mtx {
inline constexpr int ascender = 0, descender = 1, width_max = 2, caret_num = 3, caret_den = 4,
                     caret_off = 5, min_origin_sb = 6, min_advance_sb = 7, max_before_bl = 8,
                     min_after_bl = 9, pad = 10, len = 12;
}
static_assert(bst::hori + line_mtx::len == bst::vert && bst::vert + line_mtx::len == bst::start_glyph);

// indexSubTableArray entry: a glyph range and where its subtable lies, from
// the start of the array.
namespace ista {
inline constexpr int first = 0, last = 2, add_off = 4, len = 8;
}

// indexSubHeader, then the body of each indexFormat.
namespace ish {
inline constexpr int index_fmt = 0, image_fmt = 2, image_off = 4, len = 8;
}
namespace idx1 {   // u32 offsets, one per glyph and one behind the last
inline constexpr int offsets = 8;
}
namespace idx2 {   // imageSize, bigGlyphMetrics for all
inline constexpr int image_size = 8, metrics = 12;
}
namespace idx3 {   // u16 offsets
inline constexpr int offsets = 8;
}
namespace idx4 {   // numGlyphs, then (glyph id, u16 offset) pairs, one more than numGlyphs
inline constexpr int num = 8, pairs = 12;
inline constexpr int pair_glyph = 0, pair_off = 2, pair_len = 4;
}
namespace idx5 {   // imageSize, bigGlyphMetrics, numGlyphs, u16 glyph ids
inline constexpr int image_size = 8, metrics = 12, num = 20, ids = 24;
}

// bigGlyphMetrics.
namespace big_rec {
inline constexpr int h = 0, w = 1, hori_bx = 2, hori_by = 3, hori_adv = 4, vert_bx = 5,
                     vert_by = 6, vert_adv = 7, len = 8;
}
// smallGlyphMetrics.
namespace small_rec {
inline constexpr int h = 0, w = 1, bx = 2, by = 3, adv = 4, len = 5;
}

// bdat header: version, then the images.
namespace bdat_head {
inline constexpr int version = 0, len = 4;
}
// Composite images: the count of components behind the metrics (behind a
// pad byte in format 8), then the components.
namespace img8 {
inline constexpr int num = 6, comps = 8;
}
namespace img9 {
inline constexpr int num = 8, comps = 10;
}
static_assert(img8::num == small_rec::len + 1 && img9::num == big_rec::len);
// ebdtComponent.
namespace comp_rec {
inline constexpr int glyph = 0, dx = 2, dy = 3, len = 4;
}
