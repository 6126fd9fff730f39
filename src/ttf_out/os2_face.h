// What the OS/2 made for an sfnt face without one is made from: the tables
// the .ttf carries.
#pragma once
#include "sfnt_in/sfnt_face.h"
#include "ttf_out/cmap_wrap.h"
#include "ttf_out/hmetrics.h"
#include "ttf_out/os2.h"

// macStyle and the bounding box from head_tag (head, or a bitmap-only
// face's bhed), the line from hhea and the advances from hmtx, or from hm
// when the face lacks those two. A field the face cannot give keeps 0.
os2_src face_os2(const sfnt_face &face, uint32_t head_tag, const hmetrics &hm, cmap_span codes);
