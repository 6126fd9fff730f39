// The run's globals and its fixed working storage, in one place so that a
// test or the fuzz harness can reset them between runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include "platform/outfile.h"
#include "sfnt_in/tbl.h"

constexpr size_t TBLBUF_SIZE = 4194304;
constexpr size_t BMFBUF_SIZE = 4194304;
constexpr int TBLDIR_MAX = 20;

extern char bef;              // 1 with -be
extern std::string ifn;       // input path
extern std::string ofn;       // output base name
extern std::string outpath;   // path of the output being made
extern int64_t top;           // file offset of the sfnt, -1 until found
extern uint64_t wpos;         // next write offset in the TrueType output

extern FILE *ifp;             // the input stream
extern uint64_t ifsize;       // its length, for checking table extents
extern ofile out;             // the output being written, if any

extern unsigned char hdbuf[256];
extern TBLHD tbldir[TBLDIR_MAX];
extern int ntbl;
extern unsigned char tblbuf[TBLBUF_SIZE];
extern unsigned char bmfbuf[BMFBUF_SIZE];

extern uint16_t gmap[65536];
extern uint16_t mapcnt;
extern char copyright[256];
extern char family[256];
extern char style[256];
extern uint32_t hashsize;

// Room for n bytes of loaded tables: tblbuf when they fit, else storage
// grown for them (bitmap export only; freed when the run ends).
unsigned char *tbl_room(size_t n);

// Puts every global back to its state before a run.
void reset_run();
