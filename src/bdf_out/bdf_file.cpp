#include "bdf_out/bdf_file.h"
#include "base/quit.h"
#include "platform/outfile.h"

void write_bdf(glyphwain::sink &sink, const bdf_font &f, const std::string &path, ofile &out,
               int &id, logbuf &log)
{
    lprintf(log, "open for output(bdf-%dpt)\n", f.h.size);
    if (const int e = of_open(out, sink, path, bdf_mime))
        quit_open(e, "bdf", path);
    // The body goes out from where it lies, not through the window.
    const std::string head = bdf_header(f);
    const uint64_t at = head.size(), end = at + f.body.size();
    if (!of_write(out, head.data(), head.size()) || !of_flush(out) ||
        !of_put(out, f.body.data(), f.body.size(), at) ||
        !of_put(out, bdf_tail, sizeof bdf_tail - 1, end)) {
        of_drop(out);
        quit(bdf_write_err);
    }
    id = of_release(out);
}

void commit_bdf(glyphwain::sink &sink, int &id, logbuf &log)
{
    const int k = id;
    id = -1;
    if (!sink.commit(k))
        quit(bdf_write_err);
    // The sink types the file as it keeps it.
    lprintf(log, "set MIME\n");
}
