// BinHex 4.0 (.hqx): 6-bit text, run-length coded, holding a header and
// both forks with their CRCs. Decoded into a temporary file so that memory
// stays the same whatever the size of the forks.
#pragma once
#include "container/region.h"
#include "platform/fd.h"

struct binhex {
    unique_fd fd;         // the decoded stream (unlinked)
    uint64_t size = 0;
    region data, rsrc;    // the forks in that stream: data at 0, resource after it
};

// Finds a line beginning "(This file must be converted" in the first MiB of
// f and decodes the text from the next ':' to the one after. False when
// there is no such line. A text that is cut short, holds a character outside
// the alphabet, repeats before any byte or fails a CRC ends the run with
// "broken BinHex: ..."; a temporary file that cannot be made or written
// ends it with a line that says so.
bool read_binhex(const inp_file &f, binhex &bh);
