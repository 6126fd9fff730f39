/*
 * Encodes forks as BinHex text and checks what read_binhex makes of it, in three outcomes. Good
 * text gives an open stream holding the data fork and, straight after it, the resource fork. Text
 * without a usable intro line returns false, and text that breaks after the intro quits with a
 * message. The tests also compare the lowest free descriptor before and after their cases, so a
 * stream left open by success, refusal or quit shows up.
 */
#include "container/binhex.h"
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include "base/quit.h"
#include "container/cont_kit.h"

namespace {
// Runs longer than one count can say, 0x90 alone and in runs, a run that
// crosses from the data fork into its CRC.
bytes runs()
{
    // A count stops at 255, so hqx_rle packs these 1000 zeros as runs of 255, 255, 255 and 235.
    bytes b(1000, 0);
    b.push_back(0x90);
    b.push_back(1);
    b.insert(b.end(), 7, 0x90);
    for (int i = 0; i < 300; i++)
        b.push_back(uint8_t(i * 7));
    // Two equal bytes are below the shortest run of 3 and go out as they are.
    b.insert(b.end(), 2, 0x41);
    b.insert(b.end(), 300, 0x42);
    return b;
}

bytes stream_of(const binhex &bh)
{
    bytes b(bh.size);
    inp_read(inp_file{bh.fd.get(), bh.size}, 0, b.size(), b.data());
    return b;
}

// The lowest free descriptor: the same before and after when nothing leaked.
int next_fd()
{
    const int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

std::string quit_msg(const std::function<void()> &f)
{
    try {
        f();
    } catch (const quit_sig &q) {
        return q.msg;
    }
    // Matches no expected message, so a read that returns normally fails the comparison.
    return "(no quit)";
}
}

TEST(read_binhex, decodes_both_forks_into_a_stream)
{
    const bytes data = runs();
    bytes rsrc = make_fork({{"sfnt", 128, tiny_sfnt()}}).b;
    std::string mail = "From: someone\nSubject: a font\n\n";
    struct {
        const char *what;
        std::string text;
        bytes data, rsrc;
    } cases[] = {
        {"both forks", make_hqx("Font", data, rsrc), data, rsrc},
        {"mail ahead of it", mail + make_hqx("Font", data, rsrc), data, rsrc},
        {"CR LF lines", hqx_text(hqx_rle(hqx_raw("Font", data, rsrc)), "\r\n"), data, rsrc},
        {"a resource fork only", make_hqx("Suitcase", {}, rsrc), {}, rsrc},
        {"a data fork only", make_hqx("x", data, {}), data, {}},
        {"no colon after the last fork", [&] {
             std::string t = make_hqx("Font", data, rsrc);
             return t.substr(0, t.rfind(':'));
         }(), data, rsrc},
    };
    // Each stream closes itself with its binhex.
    const int fd0 = next_fd();
    // The input and the binhex both end with each pass, which is what lets the descriptor count
    // come out even after the loop.
    for (const auto &c : cases) {
        tmp_inp in(text_bytes(c.text));
        binhex bh;
        ASSERT_TRUE(read_binhex(in.f, bh)) << c.what;
        EXPECT_GE(bh.fd.get(), 0);
        EXPECT_EQ(bh.data.off, 0u) << c.what;
        EXPECT_EQ(bh.data.len, c.data.size()) << c.what;
        // The resource fork starts at the length of the data fork, with no padding or CRC between
        // them; with an empty data fork that is 0.
        EXPECT_EQ(bh.rsrc.off, c.data.size()) << c.what;
        EXPECT_EQ(bh.rsrc.len, c.rsrc.size()) << c.what;
        bytes want = c.data;
        want.insert(want.end(), c.rsrc.begin(), c.rsrc.end());
        EXPECT_EQ(stream_of(bh), want) << c.what;
    }
    EXPECT_EQ(next_fd(), fd0);
}

TEST(read_binhex, no_intro_line_is_not_binhex)
{
    // The encoded part is sound in the cases built from body, so only the intro decides. In the
    // MiB case the intro does start a line, at offset 1048576, and is refused for its distance
    // alone.
    const std::string body = make_hqx("Font", bytes(10, 1), {});
    struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no intro line", body.substr(body.find(':'))},
        {"intro not at the start of a line", "> " + body},
        {"intro past the first MiB", std::string(1 << 20, '\n') + body},
        {"intro cut short", "(This file must be conv"},
    };
    const int fd0 = next_fd();
    for (const auto &c : cases) {
        tmp_inp in(text_bytes(c.text));
        binhex bh;
        EXPECT_FALSE(read_binhex(in.f, bh)) << c.what;
        EXPECT_EQ(bh.fd.get(), -1) << c.what;
    }
    EXPECT_EQ(next_fd(), fd0);
}

TEST(read_binhex, broken_binhex_is_an_error_line)
{
    const bytes data = runs(), rsrc = bytes(200, 0x55);
    const std::string good = make_hqx("Font", data, rsrc);
    const size_t first = good.find(':');
    // The text up to character k of the encoded part, closed with a colon.
    auto cut = [&](size_t k) { return good.substr(0, first + 1 + k) + ":\n"; };
    // Goes to hqx_text without hqx_rle, which would turn the leading 0x90 into 0x90 0. The decoder
    // thus meets a count of 5 before it has a byte to repeat.
    bytes norep = {0x90, 5};
    const bytes raw = hqx_raw("Font", data, rsrc);
    norep.insert(norep.end(), raw.begin(), raw.end());
    // Six characters of 6 bits make 36 bits, so cut(10) leaves 7 whole bytes, inside the 26 of
    // header and CRC, and cut(40) leaves 30, just into the data fork. The bad character is the
    // 20th of 30 and must be reported before the cut is reached.
    struct {
        const char *what;
        std::string text;
        const char *msg;
    } cases[] = {
        {"no colon after the intro", "(This file must be converted with BinHex 4.0)\n",
         "broken BinHex: cut short"},
        {"cut in the header", cut(10), "broken BinHex: cut short"},
        {"cut in the data fork", cut(40), "broken BinHex: cut short"},
        {"cut in the last CRC", good.substr(0, good.rfind(':') - 4), "broken BinHex: cut short"},
        {"no closing colon, cut in a fork", good.substr(0, good.size() - 60),
         "broken BinHex: cut short"},
        {"header CRC", make_hqx("Font", data, rsrc, 1), "broken BinHex: header CRC"},
        {"data fork CRC", make_hqx("Font", data, rsrc, 2), "broken BinHex: data fork CRC"},
        {"resource fork CRC", make_hqx("Font", data, rsrc, 3), "broken BinHex: resource fork CRC"},
        {"a character outside the alphabet", cut(30).replace(first + 20, 1, "t"),
         "broken BinHex: a character outside its alphabet"},
        {"a repeat before any byte", hqx_text(norep), "broken BinHex: a repeat of nothing"},
    };
    const int fd0 = next_fd();
    for (const auto &c : cases) {
        tmp_inp in(text_bytes(c.text));
        binhex bh;
        EXPECT_EQ(quit_msg([&] { read_binhex(in.f, bh); }), c.msg) << c.what;
        EXPECT_EQ(bh.fd.get(), -1) << c.what;
    }
    EXPECT_EQ(next_fd(), fd0);
}
