// The character-to-glyph map from the cmap's (0,3) subtable, read as format 4.
#pragma once

// Builds gmap and mapcnt.
void make_gmap();
