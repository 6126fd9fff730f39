/*
 * Lays out AppleSingle and AppleDouble files byte by byte, writes each to a temporary file and
 * holds what read_apple_single reports against the parts that went in. The first test covers
 * layouts that must be read, the second damages one good file in a single place per case. A
 * refusal has to return false and leave no entries behind.
 */
#include "container/apple_single.h"
#include <functional>
#include <gtest/gtest.h>
#include "container/cont_kit.h"

TEST(read_apple_single, entries_wherever_they_lie)
{
    const bytes fk = make_fork({{"sfnt", 128, tiny_sfnt()}}).b;
    const bytes info(32, 0x09);
    struct {
        const char *what;
        bool dbl;
        std::vector<as_part> parts;
    } cases[] = {
        {"AppleDouble, fork at 82", true, {{9, 50, info}, {2, 82, fk}}},
        {"AppleDouble, fork at 3810", true, {{9, 50, bytes(3760, 0)}, {2, 3810, fk}}},
        {"AppleDouble, fork after 57 bytes of attributes", true,
         {{9, 50, bytes(159, 0)}, {2, 209, fk}}},
        {"AppleSingle, listed out of file order", false,
         {{2, 700, fk}, {1, 300, bytes(100, 0x31)}, {3, 290, text_bytes("Font")}}},
        {"an empty entry at the end", true, {{9, 50, info}, {2, 82, {}}}},
    };
    for (const auto &c : cases) {
        const bytes b = make_apple(c.dbl, c.parts);
        tmp_inp in(b);
        apple_single as;
        ASSERT_TRUE(read_apple_single(in.f, as)) << c.what;
        EXPECT_EQ(as.dbl, c.dbl) << c.what;
        // The reader has to list entries by file offset, whatever order the header gives: parts at
        // 700, 300 and 290 come back as IDs 3, 1, 2.
        std::vector<as_part> want = c.parts;
        std::stable_sort(want.begin(), want.end(),
                         [](const as_part &x, const as_part &y) { return x.off < y.off; });
        ASSERT_EQ(as.ents.size(), want.size()) << c.what;
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(as.ents[i].id, want[i].id) << c.what;
            EXPECT_EQ(as.ents[i].at.off, want[i].off) << c.what;
            EXPECT_EQ(as.ents[i].at.len, want[i].data.size()) << c.what;
        }
    }
}

TEST(read_apple_single, a_header_that_does_not_check_out_is_not_one)
{
    // Two entries put the second one's record at 26 + 12 and the end of the file at 382. In 32
    // bits, offset 0xFFFFFF00 plus length 300 wraps to 44, and 82 plus 0xFFFFFFFF wraps to 81, so
    // a wrapping bounds check would accept both.
    const bytes good = make_apple(true, {{9, 50, bytes(32, 9)}, {2, 82, bytes(300, 2)}});
    struct {
        const char *what;
        std::function<void(bytes &)> harm;
    } cases[] = {
        {"an entry past the end", [](bytes &b) { b.resize(b.size() - 1); }},
        {"an entry offset near 4 GiB", [](bytes &b) { put32(b, 26 + 12 + 4, 0xFFFFFF00); }},
        {"an entry length near 4 GiB", [](bytes &b) { put32(b, 26 + 12 + 8, 0xFFFFFFFF); }},
        {"more entries than the file holds", [](bytes &b) { put16(b, 24, 0xFFFF); }},
        {"another magic", [](bytes &b) { put32(b, 0, 0x00051608); }},
        {"version 3", [](bytes &b) { put32(b, 4, 0x00030000); }},
        {"shorter than a header", [](bytes &b) { b.resize(20); }},
    };
    for (const auto &c : cases) {
        bytes b = good;
        c.harm(b);
        tmp_inp in(b);
        apple_single as;
        EXPECT_FALSE(read_apple_single(in.f, as)) << c.what;
        EXPECT_TRUE(as.ents.empty()) << c.what;
    }
}
