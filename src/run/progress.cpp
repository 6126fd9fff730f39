/*
 * Formats the progress line, draws it and erases it. The bar itself remembers when it was last
 * drawn and whether it is showing. No lock is taken here: print_files calls with a copy of the
 * shared state.
 */
#include "run/progress.h"
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// The width of a terminal that does not say.
constexpr size_t default_cols = 80;
constexpr size_t bar_cells = 20;
constexpr auto redraw_gap = std::chrono::milliseconds(100);   // at most ten a second

size_t cols(FILE *to)
{
    winsize ws{};
    if (ioctl(fileno(to), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return default_cols;
}
}

std::string bar_text(const bar_state &s, size_t width)
{
    // 3 files of 8 fill 3 * 20 / 8 = 7 cells; a total of 0 shows a full bar instead of dividing by
    // zero.
    const size_t fill = s.total ? s.done * bar_cells / s.total : bar_cells;
    std::string t = "[" + std::string(fill, '#') + std::string(bar_cells - fill, '.') + "] " +
                    std::to_string(s.done) + "/" + std::to_string(s.total) + " files, " +
                    std::to_string(s.faces) + " faces, " + std::to_string(s.failed) + " failed";
    if (!s.current.empty())
        t += ": ";
    for (char ch : s.current)
        t += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
    // One column short of the width, so that the cursor never wraps; a
    // UTF-8 sequence is cut whole.
    size_t n = 0, at = 0;
    for (; at < t.size(); at++) {
        // Continuation bytes take no column, so at width 80 the cut falls before the 80th
        // character's first byte.
        if ((static_cast<unsigned char>(t[at]) & 0xC0) == 0x80)
            continue;
        if (++n >= width)
            break;
    }
    t.resize(at);
    return t;
}

void bar_draw(bar &b, const bar_state &s)
{
    if (!b.to)
        return;
    const auto now = std::chrono::steady_clock::now();
    // A zero time means never drawn, so the first call always draws.
    if (b.last != std::chrono::steady_clock::time_point{} && now - b.last < redraw_gap)
        return;
    b.last = now;
    std::fprintf(b.to, "\r%s\033[K", bar_text(s, cols(b.to)).c_str());
    std::fflush(b.to);
    b.shown = true;
}

void bar_erase(bar &b)
{
    if (!b.to || !b.shown)
        return;
    std::fputs("\r\033[K", b.to);
    std::fflush(b.to);
    // The last draw time stays, so a redraw within the gap is still skipped.
    b.shown = false;
}
