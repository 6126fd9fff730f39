#include "bdf_out/bdf_file.h"
#include "base/quit.h"
#include "platform/ftype.h"
#include "platform/outfile.h"

void write_bdf(const bdf_font &f, const std::string &path, ofile &out, std::string &tmp,
               logbuf &log)
{
    lprintf(log, "open for output(bdf-%dpt)\n", f.h.size);
    if (!of_open(out, path))
        quit("cannot open out-file(bdf)");
    // The body goes out from where it lies, not through the window.
    const std::string head = bdf_header(f);
    const uint64_t at = head.size(), end = at + f.body.size();
    if (!of_write(out, head.data(), head.size()) || !of_flush(out) ||
        !of_put(out, f.body.data(), f.body.size(), at) ||
        !of_put(out, bdf_tail, sizeof bdf_tail - 1, end) || !of_finish(out)) {
        of_drop(out);
        quit(bdf_write_err);
    }
    tmp.swap(out.tmp);
}

void commit_bdf(std::string &tmp, const std::string &path, logbuf &log)
{
    if (!of_rename(tmp, path))
        quit(bdf_write_err);
    lprintf(log, "set MIME\n");
    set_ftype(path.c_str(), "application/x-font-bdf");
}
