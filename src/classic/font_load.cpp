/*
 * Loads one strike's resource whole, has nfnt_read lay its views over those bytes, then lists and
 * sorts the glyphs. fi.f points into fi.bytes, which must stay unchanged while it is used.
 */
#include "classic/font_load.h"

bool load_font(const inp_file &in, const classic_strike &s, const code_map &map, cls_font &fi,
               logbuf &log)
{
    fi.bytes.resize(s.len);
    if (!inp_read(in, s.off, fi.bytes.size(), fi.bytes.data())) {
        bits_warn(log, "font %d outside the file\n", s.id);
        return false;
    }
    if (!nfnt_read(rdr{fi.bytes.data(), fi.bytes.size()}, s.id, fi.f, log))
        return false;
    fi.glyphs = nfnt_glyphs(fi.f, log);
    fi.order = uni_order(fi.glyphs, font_codes(map, fi.f, fi.glyphs), s.id, log);
    return true;
}
