/*
 * Defines the globals a run shares, puts them back to their starting values, and lends out table
 * storage that grows beyond the fixed buffer on demand.
 */
#include "run/state.h"
#include <cstring>
#include <memory>

char bef;
std::string ifn;
std::string ofn;
std::string outpath;
int64_t top = -1;
uint64_t wpos;

FILE *ifp;
uint64_t ifsize;
ofile out;

unsigned char hdbuf[256];
TBLHD tbldir[TBLDIR_MAX];
int ntbl;
unsigned char tblbuf[TBLBUF_SIZE];
unsigned char bmfbuf[BMFBUF_SIZE];

uint16_t gmap[65536];
uint16_t mapcnt;
char copyright[256];
char family[256];
char style[256];
uint32_t hashsize;

// Not cleared: every load writes the bytes it is read through.
static std::unique_ptr<unsigned char[]> bigbuf;
static size_t bigbuf_len;

unsigned char *tbl_room(size_t n)
{
    if (n <= TBLBUF_SIZE)
        return tblbuf;
    // Growing replaces the block without copying it, so pointers and bytes from an earlier,
    // smaller request are gone afterwards.
    if (bigbuf_len < n) {
        bigbuf.reset(new unsigned char[n]);
        bigbuf_len = n;
    }
    return bigbuf.get();
}

void reset_run()
{
    bef = 0;
    ifn.clear();
    ofn.clear();
    outpath.clear();
    top = -1;
    wpos = 0;
    ifp = nullptr;
    ifsize = 0;
    out = ofile{};
    std::memset(hdbuf, 0, sizeof hdbuf);
    std::memset(tbldir, 0, sizeof tbldir);
    ntbl = 0;
    std::memset(gmap, 0, sizeof gmap);
    mapcnt = 0;
    // A zero first byte is enough to make each of these strings empty.
    copyright[0] = family[0] = style[0] = 0;
    hashsize = 0;
    bigbuf.reset();
    bigbuf_len = 0;
}
