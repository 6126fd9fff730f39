#include "sfnt_in/locate.h"
#include "run/run.h"
#include "run/state.h"

void find_top(FILE *fp)
{
    std::rewind(fp);
    for (int64_t b = 0;; b++) {
        if (std::fread(hdbuf, 1, 256, fp) != 256)
            quit("file is not macttf");
        rdr blk{hdbuf, 256};
        for (int k = 0; k < 256; k += 4) {
            uint32_t w = 0;
            rd_u32(blk, k, w);
            if (w == tag4("true")) {
                top = 256 * b + k;
                return;
            }
        }
    }
}
