// The one way a run ends early: quit unwinds with a fixed message to the
// code that runs the phases, which alone decides what becomes of it (the
// line it prints, the exit status). Nothing here knows that code.
#pragma once
#include <string>
#include <utility>

struct quit_sig {
    std::string msg;    // empty: the run is complete
    std::string diag;   // for the user's diagnostics, "WHAT: REASON", if any
    bool keep = false;  // a failed run whose committed outputs still stay
};

[[noreturn]] inline void quit(std::string msg)
{
    throw quit_sig{std::move(msg), {}};
}

[[noreturn]] inline void quit(std::string msg, std::string diag)
{
    throw quit_sig{std::move(msg), std::move(diag)};
}
