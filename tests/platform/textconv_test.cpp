/*
 * Exercises the conversion of Shift-JIS text to UTF-8, including its single-byte extras and bytes
 * that form no character. The sjis helper makes one call and hands back the output, the input
 * bytes consumed and the state left; the tests compare these for whole input, for input cut inside
 * a character and for an output limit that is too small.
 */
#include "platform/textconv.h"
#include <gtest/gtest.h>
#include <string>

namespace {
struct conv {
    std::string out;
    int32_t taken, state;
};

conv sjis(const std::string &in, int32_t cap = 255)
{
    char dst[512];
    // Both lengths go in as what is available and come back as what was used, so cap must stay
    // within the 512 bytes of dst.
    int32_t sl = int32_t(in.size()), dl = cap, st = 0;
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, in.data(), &sl, dst, &dl, &st, B_SUBSTITUTE), 0);
    EXPECT_LE(dl, cap);
    return {std::string(dst, size_t(dl)), sl, st};
}
}

TEST(convert_to_utf8, shift_jis_names)
{
    // In the last case 0x85 becomes the substitute 0x1A and 0x40 is then read by itself as "@".
    // Its literal is split before "B" because a hex escape would take that letter as another
    // digit.
    struct {
        const char *what;
        std::string in, out;
    } cases[] = {
        {"kana and kanji: ヒラギノ角ゴ", "\x83\x71\x83\x89\x83\x4D\x83\x6D\x8A\x70\x83\x53",
         "ヒラギノ角ゴ"},
        {"full-width letters and a space: ＭＳ ゴシック", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
         "ＭＳ ゴシック"},
        {"half-width katakana", "\xB6\xC5", "ｶﾅ"},
        {"0x5C is the yen sign", "\x5C", "¥"},
        {"0x8160 is the wave dash", "\x81\x60", "〜"},
        {"Apple's single bytes", "\x7E\x80\xA0\xFD\xFE\xFF", "~\\\xC2\xA0©™…"},
        {"a trail byte of 0x7E is part of its character", "\x83\x7E", "ミ"},
        {"a byte that cannot be converted: one substitute, then on", "A\x85\x40" "B",
         "A\x1A@B"},
    };
    for (const auto &c : cases) {
        conv r = sjis(c.in);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.state, 0) << c.what;
        EXPECT_EQ(r.taken, int32_t(c.in.size())) << c.what;
    }
}

TEST(convert_to_utf8, truncated_input_and_capacity)
{
    conv r = sjis("\x83\x71\x83");   // ends inside a two-byte character
    EXPECT_EQ(r.out, "ヒ");
    EXPECT_NE(r.state, 0);

    // Each kana needs three bytes in UTF-8, so a limit of 5 holds one and leaves two bytes unused.
    // The count taken stops at 2, where a further call could resume.
    r = sjis("\x83\x71\x83\x89", 5);   // the second character does not fit whole
    EXPECT_EQ(r.out, "ヒ");
    EXPECT_EQ(r.taken, 2);
    EXPECT_EQ(r.state, 0);

    r = sjis("abc", 0);
    EXPECT_EQ(r.out, "");

    char dst[4];
    int32_t sl = 1, dl = 4, st = 0;
    EXPECT_EQ(convert_to_utf8(0, "a", &sl, dst, &dl, &st, B_SUBSTITUTE), -1);
}
