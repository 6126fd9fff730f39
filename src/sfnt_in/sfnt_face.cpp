/*
 * Reads the directory before the lookups that depend on it, and loc before strikes, which is
 * searched by that tag.
 */
#include "sfnt_in/sfnt_face.h"

sfnt_face read_face(const inp_file &in, uint64_t dir_off, uint64_t base)
{
    sfnt_face f;
    f.font.in = in;
    f.font.top = dir_off;
    f.font.base = base;
    read_dir(f.font);
    bitmap_tags(f.font, f.dat, f.loc);
    f.strikes = search_tbl(f.font, f.loc) != nullptr;
    f.glyphs = glyph_count(f.font);
    return f;
}
