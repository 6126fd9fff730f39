// The command line run on files held in memory, its outputs kept in a
// memory sink: the web build's run. The input and its companion are found
// among the files by name, as the file layer finds them on disk.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include <glyphwain/convert.h>

struct mem_file {
    std::string name;   // a path, as a folder or zip gave it: fonts/a.suit, __MACOSX/fonts/._a.suit
    const unsigned char *data;
    size_t size;
};

struct mem_run {
    int status = 0;            // the command line's exit status
    std::string lines;         // its standard output
    std::string diagnostics;   // its standard error
    std::vector<glyphwain::output> outputs;   // what it would leave, as it names it
};

// Runs `glyphwain OPTS... INPUT OUT`: INPUT is the first of files that is
// not a companion (without one, no operand), and OUT is left out when out
// is null (--list).
mem_run run_files(const std::vector<mem_file> &files, const std::vector<std::string> &opts,
                  const char *out);
