// MacBinary I, II and III: a 128-byte header, then the data and resource
// forks, each padded to a multiple of 128 bytes.
#pragma once
#include "container/region.h"

struct macbin {
    int ver = 0;          // 1, 2 or 3
    region data, rsrc;    // the forks in the file (len 0: none)
};

// The file is MacBinary: the header's fixed bytes, its CRC where the version
// byte says II or III, and both forks inside the file.
bool read_macbin(const inp_file &f, macbin &mb);
