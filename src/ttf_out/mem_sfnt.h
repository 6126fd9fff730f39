// A TrueType file made whole in memory (small bitmap-only faces), and the
// one place it goes out to its file.
#pragma once
#include "base/log.h"
#include <glyphwain/convert.h>
#include <cstdint>
#include <string>
#include <vector>

struct mem_tbl {
    uint32_t tag;
    std::vector<unsigned char> data;
};

// The file: the tables in tag order behind their directory, each padded to
// 4 bytes, and head's checkSumAdjustment set (head at least 12 bytes).
std::vector<unsigned char> build_sfnt(std::vector<mem_tbl> tbls);

// Writes the file into sink as path, typed application/x-truetype; ends the
// run as of_open's refusal says, or with "cannot write out-file(ttf)",
// leaving nothing behind.
void write_mem_ttf(glyphwain::sink &sink, const std::string &path,
                   const std::vector<unsigned char> &font);
