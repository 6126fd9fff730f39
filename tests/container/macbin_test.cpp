/*
 * Checks read_macbin against images built in memory: sound ones must yield the version and the
 * place and length of both forks, and spoiled ones must be refused. make_macbin builds an image,
 * tmp_inp presents it as an input and read_macbin fills a macbin from it. The last test pins
 * crc_of, which the refusal cases use to make a changed header consistent again.
 */
#include "container/macbin.h"
#include <functional>
#include <gtest/gtest.h>
#include "container/cont_kit.h"

// Forks start on 128-byte boundaries after the 128-byte header: 300 data bytes take up 384, so the
// resource fork begins at 128 + 384 = 512. A secondary header of 200 bytes takes up 256 and moves
// the forks to 384 and 768.
TEST(read_macbin, forks_of_each_version)
{
    const bytes data(300, 0x44), rsrc(77, 0x52);
    struct {
        const char *what;
        bytes b;
        int ver;
        region data, rsrc;
    } cases[] = {
        {"I", make_macbin("Font", data, rsrc, 1), 1, {128, 300}, {512, 77}},
        {"II", make_macbin("Font", data, rsrc, 2), 2, {128, 300}, {512, 77}},
        {"III", make_macbin("Font", data, rsrc, 3), 3, {128, 300}, {512, 77}},
        {"II with a secondary header", make_macbin("Font", data, rsrc, 2, 200), 2, {384, 300},
         {768, 77}},
        {"resource fork only", make_macbin("Suitcase", {}, rsrc, 2), 2, {128, 0}, {128, 77}},
        {"data fork only, unpadded at the end",
         [&] {
             bytes b = make_macbin("x", data, {}, 3);
             // The file now ends at 428, before the offset 512 expected for the empty resource
             // fork: an offset past the end is accepted when the length is 0.
             b.resize(128 + 300);
             return b;
         }(),
         3, {128, 300}, {512, 0}},
        {"resource fork unpadded at the end",
         [&] {
             bytes b = make_macbin("Font", data, rsrc, 1);
             b.resize(512 + 77);
             return b;
         }(),
         1, {128, 300}, {512, 77}},
        {"a 63-character name", make_macbin(std::string(63, 'n'), data, rsrc, 2), 2, {128, 300},
         {512, 77}},
    };
    for (const auto &c : cases) {
        tmp_inp in(c.b);
        macbin mb;
        ASSERT_TRUE(read_macbin(in.f, mb)) << c.what;
        EXPECT_EQ(mb.ver, c.ver) << c.what;
        EXPECT_EQ(mb.data.off, c.data.off) << c.what;
        EXPECT_EQ(mb.data.len, c.data.len) << c.what;
        EXPECT_EQ(mb.rsrc.off, c.rsrc.off) << c.what;
        EXPECT_EQ(mb.rsrc.len, c.rsrc.len) << c.what;
    }
}

TEST(read_macbin, a_header_that_does_not_check_out_is_not_macbinary)
{
    const bytes good2 = make_macbin("Font", bytes(300, 0x44), bytes(77, 0x52), 2);
    const bytes good1 = make_macbin("Font", bytes(300, 0x44), bytes(77, 0x52), 1);
    // Changes to II's header redo its CRC unless the CRC is what is harmed.
    struct {
        const char *what;
        const bytes &base;
        std::function<void(bytes &)> harm;
        // Set where a header byte changes but a check other than the CRC should refuse the image;
        // a stale CRC would refuse it anyway and hide whether that check works.
        bool recrc;
    } cases[] = {
        {"bad CRC", good2, [](bytes &b) { b[124] ^= 1; }, false},
        {"CRC of another header", good2, [](bytes &b) { b[3] ^= 1; }, false},
        {"III with a bad CRC", good1, [](bytes &b) { b[122] = 130; }, false},
        {"byte 0 not zero", good2, [](bytes &b) { b[0] = 1; }, true},
        {"empty name", good2, [](bytes &b) { b[1] = 0; }, true},
        {"name of 64", good2, [](bytes &b) { b[1] = 64; }, true},
        {"NUL in the name", good2, [](bytes &b) { b[3] = 0; }, true},
        {"byte 74 not zero", good2, [](bytes &b) { b[74] = 1; }, true},
        {"byte 82 not zero", good2, [](bytes &b) { b[82] = 1; }, true},
        {"unknown version byte", good1, [](bytes &b) { b[122] = 5; }, false},
        {"data fork past the end", good2, [](bytes &b) { put32(b, 83, 0x7FFFFFFF); }, true},
        {"resource fork past the end", good2, [](bytes &b) { put32(b, 87, 0xFFFFFFFF); }, true},
        {"resource fork one past the end", good2, [](bytes &b) { b.resize(512 + 76); }, false},
        {"secondary header past the end", good2, [](bytes &b) { put16(b, 120, 0xFFFF); }, true},
        {"shorter than a header", good2, [](bytes &b) { b.resize(127); }, false},
    };
    for (const auto &c : cases) {
        bytes b = c.base;
        c.harm(b);
        // The CRC covers bytes 0 to 123, so it can be redone only after the harm.
        if (c.recrc)
            put16(b, 124, crc_of(b, 0, 124));
        tmp_inp in(b);
        macbin mb;
        EXPECT_FALSE(read_macbin(in.f, mb)) << c.what;
        EXPECT_EQ(mb.ver, 0) << c.what;
    }
}

TEST(crc16, xmodem_check_value)
{
    const bytes b = text_bytes("123456789");
    // 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits; an empty range
    // leaves the starting value, 0.
    EXPECT_EQ(crc_of(b, 0, b.size()), 0x31C3);
    EXPECT_EQ(crc_of(b, 0, 0), 0);
}
