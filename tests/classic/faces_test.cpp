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
