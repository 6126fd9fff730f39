// How a run ends, and quit, the way a phase stops it on bad input: quit
// unwinds with a fixed message to the code that runs the phases, which
// alone decides what becomes of it (the line it prints, the exit status).
// Nothing here knows that code.
#pragma once
#include <new>
#include <optional>
#include <string>
#include <utility>

// The end of a run, as its last line will say: returned by a run that
// comes to its end, carried by quit_sig for one that stops early.
struct run_end {
    std::string msg;    // empty: the run is complete
    std::string diag;   // for the user's diagnostics, "WHAT: REASON", if any
    bool keep = false;  // a failed run whose committed outputs still stay
};

// What quit throws: always a failed run, its message not empty.
struct quit_sig : run_end {};

[[noreturn]] inline void quit(std::string msg)
{
    throw quit_sig{{std::move(msg), {}}};
}

[[noreturn]] inline void quit(std::string msg, std::string diag)
{
    throw quit_sig{{std::move(msg), std::move(diag)}};
}

// Runs f, which returns how its run ended (nothing for one that prints no
// last line), and takes a phase's quit, or memory running out, as that end.
template <class F> std::optional<run_end> run_caught(F &&f)
{
    try {
        return f();
    } catch (const quit_sig &q) {
        return run_end(q);
    } catch (const std::bad_alloc &) {
        return run_end{"out of memory", {}};
    }
}
