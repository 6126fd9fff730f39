// How a run finds its input in a store of files, the file system or files
// given in memory: the input itself, or, when it is empty or holds no font,
// the AppleDouble companion that keeps its fork (run/companion's names).
#pragma once
#include <functional>
#include <string>
#include "platform/fd.h"
#include "run/ctx.h"
#include "sfnt_in/inp.h"

// A file of the store, as it was opened: found is false when it was not.
struct inp_got {
    bool found = false;
    unique_fd fd;   // an open file, or none for bytes in memory
    inp_file file;
};

// err of a file that is there but may not be read: a FIFO, socket or device.
inline constexpr int not_regular = -1;

struct inp_store {
    // Opens path, or gives why it cannot in err (an errno value, or
    // not_regular).
    std::function<inp_got(const std::string &path, int &err)> open;
    std::string real;   // the input's path from the root; empty when unknown
};

// Opens c.opt.ifn from the store, or its companion, into c and finds its
// faces; ends the run when neither can be read, with a diagnostic that
// says why.
void find_inp(run_ctx &c, const inp_store &st);
