/*
 * Steps through the input four bytes at a time for the word "true"; find_top ends the run when the
 * scan gives -1, whether from a miss or a failed read.
 */
#include "sfnt_in/locate.h"
#include "base/quit.h"
#include "sfnt_in/rdr.h"
#include "sfnt_in/tbl.h"

int64_t scan_true(const inp_file &f, uint64_t limit)
{
    // A bigger read than one block, for speed; blocks are still judged whole.
    constexpr size_t blk = 256, chunk = 256 * blk;
    unsigned char buf[chunk];
    for (uint64_t pos = 0; pos + blk <= f.size && pos <= limit; pos += chunk) {
        // A tail under 256 bytes is not searched: of 700 bytes, only the first 512 are.
        const uint64_t whole = (f.size - pos) / blk * blk;
        const size_t n = static_cast<size_t>(whole < chunk ? whole : chunk);
        if (!inp_read(f, pos, n, buf))
            return -1;
        rdr r{buf, n};
        for (size_t k = 0; k < n; k += 4) {
            uint32_t w = 0;
            rd_u32(r, k, w);
            if (w == tag4("true"))
                return pos + k <= limit ? static_cast<int64_t>(pos + k) : -1;
        }
    }
    return -1;
}

uint64_t find_top(const inp_file &f)
{
    const int64_t t = scan_true(f);
    if (t < 0)
        quit(not_macttf);
    return static_cast<uint64_t>(t);
}
