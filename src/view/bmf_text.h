// A bmf file shown as text: its header and its glyphs as character pictures.
#pragma once
#include "view/bmf_read.h"
#include <cstdio>

void print_header(FILE *out, const bmf_font &f);
// One glyph: code, box, advances, record place, then its pixels around the
// origin and baseline ('#' ink, '.' blank, '+' the origin row and column).
void print_glyph(FILE *out, const bmf_glyph &g);
