// The embedded charset tables against the C library they were made from:
// every code of every table converts as glibc's iconv converts it, and
// UTF-16BE reads as iconv reads it.
#include "platform/charset.h"
#include "platform/textconv.h"
#include <gtest/gtest.h>
#include <iconv.h>
#include <cerrno>
#include <string>

namespace {
// The one character glibc gives for code, or -1: the program's way of
// asking iconv before the tables.
int32_t glibc_uni(iconv_t cd, uint32_t code)
{
    char in[2] = {char(code > 0xFF ? code >> 8 : code), char(code & 0xFF)};
    unsigned char out[8];
    char *ip = in, *op = reinterpret_cast<char *>(out);
    size_t il = code > 0xFF ? 2 : 1, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    if (r == size_t(-1) || il != 0 || sizeof out - ol != 4)
        return -1;
    EXPECT_EQ(r, 0u) << code;
    return int32_t(uint32_t(out[0]) << 24 | uint32_t(out[1]) << 16 | uint32_t(out[2]) << 8 | out[3]);
}

// The reading of UTF-16BE the program made through iconv.
std::string glibc_utf16(const std::string &s)
{
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "UTF-16BE");
    char buf[256];
    char *in = const_cast<char *>(s.data());
    size_t left = s.size() & ~size_t(1);
    while (left > 0) {
        char *o = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &in, &left, &o, &room);
        out.append(buf, size_t(o - buf));
        if (r == size_t(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            in += 2;
            left -= 2;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

std::string units(std::initializer_list<uint32_t> us)
{
    std::string s;
    for (uint32_t u : us) {
        s += char(u >> 8);
        s += char(u & 0xFF);
    }
    return s;
}
}

TEST(cs_tables, every_code_as_glibc_converts_it)
{
    for (const cs_table &t : cs_tables) {
        iconv_t cd = iconv_open("UCS-4BE", t.name);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << t.name;
        int diff = 0;
        for (uint32_t code = 0; code <= 0xFFFF && diff < 5; code++) {
            const int32_t want = glibc_uni(cd, code);
            if (cs_uni(t, code) != want) {
                ADD_FAILURE() << t.name << " code " << std::hex << code << ": " << cs_uni(t, code)
                              << ", glibc " << want;
                diff++;
            }
        }
        iconv_close(cd);
        EXPECT_EQ(cs_of(t.enc), &t);
    }
    EXPECT_EQ(cs_of(0), nullptr);
}

TEST(utf16be_to_utf8, as_glibc_reads_it)
{
    // Every unit alone, then the surrogates in the pairs and places that
    // decide them.
    for (uint32_t u = 0; u <= 0xFFFF; u++) {
        const std::string s = units({u, 0x41});
        ASSERT_EQ(utf16be_to_utf8(reinterpret_cast<const unsigned char *>(s.data()), s.size()),
                  glibc_utf16(s))
            << std::hex << u;
    }
    const std::string cases[] = {
        units({0xD83D, 0xDE00}),         units({0xD83D}),
        units({0xDE00, 0xD83D}),         units({0xD800, 0xD800, 0xDC00}),
        units({0xDBFF, 0xDFFF, 0x41}),   units({0x41, 0xD800}) + "\x01",
        units({0xFEFF, 0x41}) + "\x7F",  units({0xD800, 0x41}),
        units({0x41}).substr(0, 1),      "",
    };
    for (const std::string &s : cases)
        EXPECT_EQ(utf16be_to_utf8(reinterpret_cast<const unsigned char *>(s.data()), s.size()),
                  glibc_utf16(s));
}
