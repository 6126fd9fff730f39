// The file layer above the core: an input opened as the command line
// opens it, with the companion that holds its fonts when it holds none
// (._name, .AppleDouble/name, __MACOSX/.../._name), and converted. The
// core itself never opens a file.
#pragma once
#include <optional>
#include "run/ctx.h"

// Opens c.opt.ifn, or its companion, into c and finds its faces; ends the
// run when neither can be read, with a diagnostic that says why.
void open_inp(run_ctx &c);

// The conversion of the file c.opt.ifn into c.sink, as convert_faces ends
// it. A file sink refuses outputs that would replace the input or its
// companion.
std::optional<run_end> convert_path(run_ctx &c);
