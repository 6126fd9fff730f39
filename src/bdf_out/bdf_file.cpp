#include "bdf_out/bdf_file.h"
#include "base/quit.h"
#include "platform/ftype.h"
#include "platform/outfile.h"

void write_bdf(const std::string &text, const std::string &path, int size, logbuf &log)
{
    lprintf(log, "open for output(bdf-%dpt)\n", size);
    ofile out;
    if (!of_open(out, path))
        quit("cannot open out-file(bdf)");
    if (!of_write(out, text.data(), text.size()) || !of_commit(out)) {
        of_drop(out);
        quit(bdf_write_err);
    }
    lprintf(log, "set MIME\n");
    set_ftype(path.c_str(), "application/x-font-bdf");
}
