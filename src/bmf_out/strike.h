// The walk over the embedded bitmap strikes of "bloc" and "bdat".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glyphwain/convert.h>
#include "base/log.h"
#include "bmf_out/names.h"
#include "bmf_out/strike_idx.h"
#include "bmf_out/strike_job.h"
#include "sfnt_in/sbit_img.h"
#include "sfnt_in/sfnt_face.h"

// The strikes of bloc: ns as it says, n of them inside it.
struct strike_set {
    rdr bloc, bdat;
    uint32_t ns = 0, n = 0;
    TBLHD bd{};                    // bdat's entry, for load_bdat
    unsigned char *room = nullptr;   // where load_bdat puts it: bdat.p
    big_mem mem;                     // bloc, and bdat right behind it
};

// Checks "bloc" and "bdat", loads bloc into storage of the set's own with
// room for bdat right behind it, and counts the strikes, with a line for
// those outside bloc.
strike_set load_strikes(const sfnt_face &face, logbuf &log);

// Which of the first n strikes of bloc are passed over: an earlier strike
// of the same size writes their file. The file of one strike would
// otherwise be lost without a word to another's.
std::vector<uint8_t> dup_strikes(rdr bloc, uint32_t n);

// Strikes walked ahead of their commit, on other threads.
struct strike_pool;
struct strike_pool_end {
    void operator()(strike_pool *p) const;
};
using strike_pool_ptr = std::unique_ptr<strike_pool, strike_pool_end>;

// Starts walking the strikes on jobs threads; null when one would do.
// Strikes are begun from bloc alone, and walked once load_bdat has run.
strike_pool_ptr start_strikes(const strike_job &j, uint32_t n, int jobs);

// Reads bdat into the room load_strikes left, and lets pool walk.
void load_bdat(const sfnt_font &f, const strike_set &ss, strike_pool *pool);

// Writes one bmf file per strike, and one BDF file with j.bdf: files are
// committed and lines printed in strike order, each strike taken from the
// pool when there is one. Returns the BDF files written.
uint32_t walk_strikes(const strike_job &j, uint32_t n, uint32_t ns, strike_pool *pool, logbuf &log);
