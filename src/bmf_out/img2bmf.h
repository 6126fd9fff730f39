// The glyph record of a decoded bitmap glyph.
#pragma once
#include "sfnt_in/sbit_img.h"

// The glyph record of p into dst (bmf_rec_max bytes of room), with bmp2bmf
// or pix2bmf; returns its length.
int img2bmf(const glyph_pix &p, unsigned char *dst);
