// Runs pieces of the converter in this process: the input as a temporary
// file, and the end of a run caught with the lines it printed.
#pragma once
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include "run/ctx.h"
#include "sfnt_in/tbl.h"
#include "support/font_kit.h"

// b as the input file, with the sfnt at sfnt_top and its directory read.
struct test_input {
    FILE *fp = nullptr;
    sfnt_font font;
    explicit test_input(const bytes &b, uint64_t sfnt_top = 0)
    {
        fp = std::tmpfile();
        if (!b.empty())
            std::fwrite(b.data(), 1, b.size(), fp);
        std::fflush(fp);
        font.in = inp_file{fileno(fp), b.size()};
        font.top = font.base = sfnt_top;
        read_dir(font);
    }
    ~test_input() { std::fclose(fp); }
    test_input(const test_input &) = delete;
    test_input &operator=(const test_input &) = delete;
};

struct inproc_res {
    bool ended = false;   // quit was called
    int status = -1;
    std::string out;      // the lines printed
};

// Runs f with a log that keeps its lines; a quit ends it with the line and
// status a run would give.
inline inproc_res inproc(const std::function<void(logbuf &)> &f)
{
    inproc_res r;
    logbuf log;
    try {
        f(log);
    } catch (const quit_sig &q) {
        r.ended = true;
        r.status = end_run(q, log);
    }
    r.out = log.text;
    return r;
}
