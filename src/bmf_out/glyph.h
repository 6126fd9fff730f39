// A decoded glyph made into what a strike's files hold of it: its bmf
// record and its BDF glyph, from one look at its pixels.
#pragma once
#include <cstdint>
#include "bdf_out/bdf.h"
#include "sfnt_in/sbit_img.h"

// Builds px's record into rec (bmf_rec_max bytes of room) when rec is not
// null, and adds its BDF glyph for code to bdf when bdf is not null.
// Returns the record's length, 0 without rec.
int make_glyph(const glyph_pix &px, unsigned char *rec, bdf_font *bdf, uint16_t code);
