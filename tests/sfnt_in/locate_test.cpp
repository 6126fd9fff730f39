/*
 * Checks the search for the 4-byte marker "true" that tells where a font begins in its input.
 * with_marks builds a file of filler with the marker at chosen offsets; find_top must then return
 * the lowest one that counts, or end the run with an error line and status 1, which inproc
 * catches.
 */
#include "sfnt_in/locate.h"
#include "support/inproc.h"

namespace {
// Copies exactly four bytes, so word may contain zero bytes; each offset in at needs four bytes
// left before size.
bytes with_marks(size_t size, std::vector<size_t> at, const char *word = "true")
{
    bytes b(size, 0x41);
    for (size_t a : at)
        std::copy(word, word + 4, b.begin() + a);
    return b;
}
}

TEST(find_top, lowest_multiple_of_4_in_whole_blocks)
{
    struct {
        const char *what;
        bytes in;
        int64_t top;   // -1: the run ends with "file is not macttf"
    } cases[] = {
        {"a 256-byte file that begins with the marker", with_marks(256, {0}), 0},
        {"marker at 256 of 512", with_marks(512, {256}), 256},
        {"marker at the last position of a block", with_marks(512, {252}), 252},
        {"two markers: the first wins", with_marks(2048, {8, 1024}), 8},
        {"marker only at 2", with_marks(512, {2}), -1},
        {"marker only in an incomplete last block", with_marks(300, {260}), -1},
        {"file shorter than a block", with_marks(100, {0}), -1},
        {"empty file", bytes{}, -1},
        {"a standard version word", with_marks(512, {0}, "\x00\x01\x00\x00"), -1},
    };
    for (const auto &c : cases) {
        test_input in(c.in);
        uint64_t top = 0;
        inproc_res r = inproc([&](logbuf &) { top = find_top(in.font.in); });
        if (c.top < 0) {
            EXPECT_TRUE(r.ended) << c.what;
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.out, "error : file is not macttf\n") << c.what;
        } else {
            EXPECT_FALSE(r.ended) << c.what;
            EXPECT_EQ(int64_t(top), c.top) << c.what;
            EXPECT_EQ(r.out, "") << c.what;
        }
    }
}
