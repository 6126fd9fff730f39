// What the fuzz target needs around its call: the conversion of the input
// in memory, into a memory sink, and the checks a run must pass whatever
// the input holds: it ends with "complete" (status 0) or one "error : "
// line (status 1), a failed run keeps no output, and every output kept is
// whole.
//
// GW_FUZZ_MODE=ttf|be|both (default both) picks the runs made per input, so
// that a campaign can be aimed at one mode. GW_FUZZ_VERBOSE=1 prints the
// run's lines, for looking at a single crash input. GW_FUZZ_THREADS=N
// (default 1) exports strikes on N threads, for the pool's own roads.
// GW_FUZZ_ALL_TABLES=1 copies every table of the input (--all-tables).
#pragma once
#include <cstddef>
#include <cstdint>

void fuzz_setup();
void fuzz_input(const uint8_t *data, size_t size);
// Whether runs with (or without) -be are made.
bool fuzz_mode(bool be);
// One run of the input, with or without -be (with -be, --bdf too), and its
// checks.
void fuzz_run(bool be);
