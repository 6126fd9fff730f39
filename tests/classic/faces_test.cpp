// The classic faces are found in the resource forks the container reader
// found, from the resource lists it read: no fork is parsed twice.
#include "classic/faces.h"
#include "classic/classic_kit.h"
#include "container/cont_kit.h"
#include <gtest/gtest.h>

TEST(find_classic, takes_the_resource_lists_the_container_reader_read)
{
    const fork_img fk = make_fork({{"FOND", 128, make_fond(3, {{12, 0, 3000}, {9, 1, 3001}}),
                                    "Geneva"},
                                   {"NFNT", 3000, bytes(30, 0x33)},
                                   {"NFNT", 3001, bytes(30, 0x44)}},
                                  true);
    tmp_inp in(fk.b);
    face_set fs;
    find_faces(in.f, fs);
    ASSERT_EQ(fs.forks.size(), 1u);
    ASSERT_EQ(fs.forks[0].rf.ents.size(), 3u);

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
