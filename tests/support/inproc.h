// Runs pieces of the converter in this process: the input as a temporary
// stream, and quit caught with what was printed.
#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include "run/run.h"
#include "run/state.h"
#include "support/font_kit.h"

// Resets the run and makes b the open input, with the sfnt at sfnt_top.
inline void set_input(const bytes &b, int64_t sfnt_top = 0)
{
    reset_run();
    ifp = std::tmpfile();
    if (!b.empty())
        std::fwrite(b.data(), 1, b.size(), ifp);
    std::rewind(ifp);
    ifsize = b.size();
    top = sfnt_top;
}

struct inproc_res {
    bool ended = false;   // quit was called
    int status = -1;
    std::string out;      // what was printed
};

inline inproc_res inproc(const std::function<void()> &f)
{
    inproc_res r;
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (const run_end &e) {
        r.ended = true;
        r.status = e.status;
    }
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    if (ifp)
        std::fclose(ifp);
    ifp = nullptr;
    return r;
}
