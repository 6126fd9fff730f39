// Run control: the command line, the order of the phases and quit.
#pragma once

inline constexpr const char usage_txt[] =
    "glyphwain  ver.0.00\nusage:\tglyphwain [-be] macttf outputname";

// What quit throws to unwind a run; only run_main (and tests) catch it.
struct run_end {
    int status;
};

// Reports the end of the run: "error : msg", or "complete" for the empty
// message. It never returns; the run unwinds to run_main, which closes what
// is open, removes unfinished outputs and yields the exit status: 0 after
// "complete", 2 after the usage text, 1 after any other error.
[[noreturn]] void quit(const char *msg);

// One whole run of `glyphwain [-be] macttf outputname`; returns the exit
// status. All run state is reset first, so it may be called repeatedly.
int run_main(int argc, char **argv);
