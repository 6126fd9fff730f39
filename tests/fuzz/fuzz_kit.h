// What the fuzz target needs around its call: a scratch folder, the input
// written into it, and the checks a run must pass whatever the input holds:
// it ends with "complete" (status 0) or one "error : " line (status 1),
// leaves no temporary file, and leaves under a final name only outputs that
// are complete.
//
// GW_FUZZ_MODE=ttf|be|both (default both) picks the runs made per input, so
// that a campaign can be aimed at one mode. GW_FUZZ_VERBOSE=1 lets the
// program's own output through, for looking at a single crash input.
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
