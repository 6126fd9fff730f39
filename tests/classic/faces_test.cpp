// The classic faces are found in the resource forks the container reader
// found, from the resource lists it read: no fork is parsed twice.
#include "classic/faces.h"
#include "classic/classic_kit.h"
#include "container/cont_kit.h"
#include <gtest/gtest.h>

namespace {
fork_img geneva(bool dfont)
{
    return make_fork({{"FOND", 128, make_fond(3, {{12, 0, 3000}, {9, 1, 3001}}), "Geneva"},
                      {"NFNT", 3000, bytes(30, 0x33)},
                      {"NFNT", 3001, bytes(30, 0x44)}},
                     dfont);
}
}

TEST(find_classic, takes_the_resource_lists_the_container_reader_read)
{
    const fork_img fk = geneva(true);
    tmp_inp in(fk.b);
    face_set fs;
    find_faces(in.f, fs);
    ASSERT_EQ(fs.forks.size(), 1u);
    ASSERT_EQ(fs.forks[0].rf->ents.size(), 3u);

    // The same stream with its map wiped: a second parse would find nothing.
    bytes wiped = fk.b;
    std::fill(wiped.begin() + fk.map_off, wiped.end(), 0);
    tmp_inp in2(wiped);
    fs.in = in2.f;
    std::vector<classic_face> out;
    logbuf log;
    find_classic(fs, out, log);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].place, "dfont > FOND id 128 'Geneva'");
    ASSERT_EQ(out[0].strikes.size(), 2u);
    EXPECT_EQ(out[0].strikes[0].id, 3000);
    EXPECT_EQ(out[0].strikes[0].size, 12);
    EXPECT_EQ(out[0].strikes[1].id, 3001);
    EXPECT_EQ(out[0].strikes[1].style, 1);
    EXPECT_EQ(out[0].strikes[1].off, fk.at[2]);
    EXPECT_EQ(log.text, "");
    fs.in = in.f;
    drop_faces(fs);
}

// Two entries over one fork's bytes (the second a byte longer) are two forks
// with one list, and each still gives its faces.
TEST(find_classic, forks_over_the_same_bytes_share_their_list)
{
    const fork_img fk = geneva(false);
    bytes longer = fk.b;
    longer.push_back(0);
    tmp_inp in(make_apple(true, {{2, 256, fk.b}, {2, 256, longer}}));
    face_set fs;
    find_faces(in.f, fs);
    ASSERT_EQ(fs.forks.size(), 2u);
    EXPECT_EQ(fs.forks[0].rf, fs.forks[1].rf);
    EXPECT_NE(fs.forks[0].len, fs.forks[1].len);
    std::vector<classic_face> out;
    logbuf log;
    find_classic(fs, out, log);
    ASSERT_EQ(out.size(), 2u);
    for (const classic_face &cf : out) {
        EXPECT_EQ(cf.place, "AppleDouble > resource fork > FOND id 128 'Geneva'");
        EXPECT_EQ(cf.strikes.size(), 2u);
    }
    drop_faces(fs);
}

namespace {
// A 9-row font (ascent 7, descent 2) of two characters.
bytes font9(int pad_words = 0, bool blank = false)
{
    nf_font f;
    f.first = 'A';
    f.last = 'B';
    f.ascent = 7;
    f.descent = 2;
    f.pad_words = pad_words;
    const std::vector<std::string> rows(9, blank ? "" : "#.#");
    f.chars = {{'A', rows, 0, 4}, {'B', rows, 0, 4}};
    f.missing = {0, rows, 0, 4};
    return make_nfnt(f);
}

std::vector<classic_face> faces_of(const bytes &fork, logbuf &log)
{
    tmp_inp in(fork);
    face_set fs;
    find_faces(in.f, fs);
    std::vector<classic_face> out;
    find_classic(fs, out, log);
    drop_faces(fs);
    return out;
}

std::string strikes_of(const classic_face &cf)
{
    std::string s;
    for (const classic_strike &k : cf.strikes)
        s += std::to_string(k.id) + ":" + std::to_string(k.size) + "/" + std::to_string(k.style) +
             (k.stub ? "s" : "") + " ";
    return s;
}
} // namespace

// Of the entries of one style naming one font, the one of the font's own
// height (9) is its strike, else the first; another style is a strike of
// its own; the rest are told.
TEST(find_classic, one_strike_per_style_and_resource)
{
    const struct {
        const char *what;
        std::vector<fond_ent> ents;
        std::string strikes, notes;
    } cases[] = {
        {"its own height",
         {{12, 0, 300}, {9, 0, 300}, {14, 0, 300}, {9, 1, 300}},
         "300:9/0 300:9/1 ",
         "skipped: NFNT 300 is already the 9-point strike\n"
         "skipped: NFNT 300 is already the 9-point strike\n"},
        {"else the first",
         {{12, 0, 300}, {14, 0, 300}, {14, 0x80, 300}},
         "300:12/0 ",
         "skipped: NFNT 300 is already the 12-point strike\n"
         "skipped: NFNT 300 is already the 12-point strike\n"},
        {"two fonts", {{12, 0, 300}, {12, 0, 301}}, "300:12/0 301:12/0 ", ""},
    };
    for (const auto &c : cases) {
        logbuf log;
        const auto out = faces_of(make_fork({{"FOND", 128, make_fond(3, c.ents), "Gw"},
                                             {"NFNT", 300, font9()},
                                             {"NFNT", 301, font9()}})
                                      .b,
                                  log);
        ASSERT_GE(out.size(), 1u) << c.what;
        EXPECT_EQ(strikes_of(out[0]), c.strikes) << c.what;
        EXPECT_EQ(out[0].notes, c.notes) << c.what;
    }
}

// A stub ends where its location table begins: listed, flagged, told; a
// font of blank glyphs is none.
TEST(find_classic, stubs_are_strikes_without_a_bitmap)
{
    bytes stub = font9();
    put16(stub, nf_row_words, 0);
    stub.resize(nf_strike);
    const bytes blank = font9(0, true);   // every glyph 0 columns wide: still a font
    logbuf log;
    const auto out = faces_of(make_fork({{"FOND", 128, make_fond(3, {{9, 0, 300}, {10, 0, 301}}),
                                          "Gw"},
                                         {"NFNT", 300, stub},
                                         {"NFNT", 301, font9()},
                                         {"FOND", 129, make_fond(4, {{12, 0, 302}}), "Stubs"},
                                         {"NFNT", 302, stub},
                                         {"NFNT", 303, stub},
                                         {"NFNT", 304, blank}})
                                  .b,
                              log);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(strikes_of(out[0]), "300:9/0s 301:10/0 ");
    EXPECT_EQ(out[0].notes, "font 300: stub, no bitmap: passed over\n");
    EXPECT_FALSE(classic_stub(out[0]));
    EXPECT_EQ(strikes_of(out[1]), "302:12/0s ");
    EXPECT_TRUE(classic_stub(out[1]));
    // The fonts no FOND names, each a face, sized by ascent + descent.
    EXPECT_EQ(strikes_of(out[2]), "303:9/0s ");
    EXPECT_TRUE(classic_stub(out[2]));
    EXPECT_EQ(strikes_of(out[3]), "304:9/0 ");
}

// A family without a name takes its first font's, else its FOND's id.
TEST(find_classic, a_nameless_family_is_named)
{
    const struct {
        const char *fond_name, *font_name;
        std::string want;
    } cases[] = {
        {"Geneva", "Other", "Geneva"},
        {"", "Chicago", "Chicago"},
        {nullptr, "Chicago", "Chicago"},
        {"", nullptr, "Untitled-1234"},
    };
    for (const auto &c : cases) {
        logbuf log;
        const auto out = faces_of(make_fork({{"FOND", 1234, make_fond(3, {{9, 0, 300}}),
                                              c.fond_name},
                                             {"NFNT", 300, font9(), c.font_name}})
                                      .b,
                                  log);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].res_name, c.want) << (c.fond_name ? c.fond_name : "(none)");
    }
}

// Fonts whose bytes overlap can make one style read more than the fork
// holds; past that, its fonts are left out.
TEST(find_classic, a_style_reads_at_most_the_fork)
{
    const bytes b = font9(40);
    fork_img fk = make_fork({{"FOND", 128, make_fond(3, {{9, 0, 300}, {10, 0, 301}, {10, 1, 301}}),
                              "Gw"},
                             {"NFNT", 300, font9()},
                             {"NFNT", 301, b}});
    // The first font's length reaches over the second's.
    const uint32_t a_len = fk.at[2] - fk.at[1] + uint32_t(b.size());
    fk.b[fk.at[1] - 4] = uint8_t(a_len >> 24);
    fk.b[fk.at[1] - 3] = uint8_t(a_len >> 16);
    fk.b[fk.at[1] - 2] = uint8_t(a_len >> 8);
    fk.b[fk.at[1] - 1] = uint8_t(a_len);
    logbuf log;
    const auto out = faces_of(fk.b, log);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(strikes_of(out[0]), "300:9/0 301:10/1 ");
    EXPECT_EQ(out[0].notes, "broken bitmap data: font 301: the fonts of one style read more than "
                            "the fork holds: left out\n");
}
