// The name table's records and strings, on tables built here byte by byte.
#include "sfnt_in/names.h"
#include <gtest/gtest.h>

namespace {
using bytes = std::vector<unsigned char>;

void be16(bytes &b, uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

// A table whose header says count records and whose strings start at soff,
// followed by the given records and then the string bytes.
bytes table(uint16_t count, uint16_t soff, const std::vector<name_rec> &recs,
            const std::string &strs)
{
    bytes b;
    be16(b, 0);
    be16(b, count);
    be16(b, soff);
    for (const name_rec &r : recs)
        for (uint16_t v : {r.pid, r.eid, r.lid, r.nid, r.len, r.off})
            be16(b, v);
    b.insert(b.end(), strs.begin(), strs.end());
    return b;
}
}

TEST(names, records_and_strings_as_far_as_the_table_holds_them)
{
    // Strings after the records: "Sans" (4), "Ab\0cd" (5), then 6 bytes of
    // which 3 are there.
    const std::string strs("SansAb\0cdXYZ", 12);
    const bytes t = table(3, 42, {{1, 0, 0, 1, 4, 0}, {3, 1, 0x409, 2, 5, 4}, {1, 0, 0, 4, 6, 9}},
                          strs);
    name_view nt;
    ASSERT_TRUE(open_names(rdr{t.data(), t.size()}, nt));
    std::vector<name_rec> seen;
    each_name(nt, [&](const name_rec &n) { seen.push_back(n); });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(mac_roman_en(seen[0]));
    EXPECT_TRUE(win_en(seen[1]));
    EXPECT_EQ(seen[2].nid, 4);

    struct {
        const char *what;
        size_t rec, max;
        bool whole;
        std::string head;
    } cases[] = {
        {"a string in the table", 0, 255, true, "Sans"},
        {"cut at max", 0, 2, true, "Sa"},
        {"a zero byte ends the head, not the string", 1, 255, true, "Ab"},
        {"a string past the table's end: its head is what there is", 2, 255, false, "XYZ"},
    };
    for (const auto &c : cases) {
        rdr s;
        EXPECT_EQ(name_str(nt, seen[c.rec], s), c.whole) << c.what;
        if (c.whole) {
            EXPECT_EQ(s.n, seen[c.rec].len) << c.what;
        }
        EXPECT_EQ(name_head(nt, seen[c.rec], c.max), c.head) << c.what;
    }
}

TEST(names, the_walk_stops_at_the_first_record_past_the_table)
{
    const bytes t = table(5, 54, {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 0, 0}}, "");
    name_view nt;
    ASSERT_TRUE(open_names(rdr{t.data(), t.size()}, nt));
    int n = 0;
    each_name(nt, [&](const name_rec &) { n++; });
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(open_names(rdr{t.data(), 5}, nt));   // the header itself cut
}

// What the made tables write reads back record for record.
TEST(names, written_records_read_back)
{
    const std::vector<name_rec> recs = {{1, 0, 0, 1, 3, 0}, {3, 1, 0x409, 6, 8, 3}};
    bytes t = name_hdr(static_cast<uint16_t>(recs.size()));
    for (uint32_t i = 0; i < recs.size(); i++)
        put_name_rec(t, i, recs[i]);
    EXPECT_EQ(t.size(), 30u);
    name_view nt;
    ASSERT_TRUE(open_names(rdr{t.data(), t.size()}, nt));
    EXPECT_EQ(nt.count, 2);
    EXPECT_EQ(nt.soff, 30);
    for (uint32_t i = 0; i < recs.size(); i++) {
        name_rec n;
        ASSERT_TRUE(rd_name_rec(nt, i, n));
        EXPECT_EQ(std::vector<uint16_t>({n.pid, n.eid, n.lid, n.nid, n.len, n.off}),
                  std::vector<uint16_t>({recs[i].pid, recs[i].eid, recs[i].lid, recs[i].nid,
                                         recs[i].len, recs[i].off}));
    }
}
