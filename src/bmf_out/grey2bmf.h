// One glyph record of a bmf file, made from a grid of grey levels: the
// record of a grey strike or of a composite built in memory.
#pragma once
#include <cstdint>

// Builds the record of a width x height grid (lv[y * width + x], levels 0
// blank to 7 full ink, higher ones taken as 7) cut to the box of its
// nonzero levels, into dst; returns its length. With levels 0 and 7 alone
// it gives bmp2bmf's bytes for the same image.
int grey2bmf(const uint8_t *lv, uint8_t width, uint8_t height, int8_t bx, int8_t by,
             uint8_t hadv, uint8_t vadv, unsigned char *dst);
