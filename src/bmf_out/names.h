// The font's copyright, family and style strings, from the name table.
#pragma once
#include "base/log.h"
#include "sfnt_in/tbl.h"

// Each at most 255 bytes and NUL-terminated.
struct bmf_names {
    char copyright[256] = {};
    char family[256] = {};
    char style[256] = {};
};

void get_names(const sfnt_font &f, bmf_names &nm, logbuf &log);
