// The progress bar of an --into run on a terminal's standard error: files
// done of all, faces, failures so far and the current file, on one line
// that the run's other lines erase and that is drawn again in its turn.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

struct bar_state {
    size_t done = 0, total = 0, faces = 0, failed = 0;
    std::string current;   // the file last begun
};

// The bar's text for a terminal width columns wide, without its newline;
// control characters of a file name become '?'.
std::string bar_text(const bar_state &s, size_t width);

struct bar {
    FILE *to = nullptr;   // null: no bar
    bool shown = false;
    std::chrono::steady_clock::time_point last{};
};

// Draws s when the bar was last drawn a tenth of a second ago or more.
void bar_draw(bar &b, const bar_state &s);

// Takes the bar off its line, for other lines or the end.
void bar_erase(bar &b);
