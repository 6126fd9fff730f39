#include "sfnt_in/tbl.h"
#include "support/inproc.h"

namespace {
// A directory of the given entries (tag, offset, length) and no table data.
bytes dir_of(std::vector<std::tuple<std::string, uint32_t, uint32_t>> ents, uint16_t num)
{
    bytes b;
    add_str(b, "true");
    add16(b, num);
    add16(b, 0);
    add16(b, 0);
    add16(b, 0);
    for (auto &[tag, off, len] : ents) {
        add_str(b, tag);
        add32(b, 0xDEADBEEF);   // checkSum: never verified
        add32(b, off);
        add32(b, len);
    }
    return b;
}
}

TEST(search_tbl, finds_the_first_exact_match)
{
    bytes f = dir_of({{"OS/2", 100, 1}, {"head", 200, 2}, {"head", 300, 3}, {"cvt ", 400, 4}}, 4);
    struct {
        const char *tag;
        bool found;
        uint32_t off;
    } cases[] = {{"head", true, 200}, {"OS/2", true, 100}, {"os/2", false, 0},
                 {"cvt ", true, 400}, {"cvt", false, 0},   {"name", false, 0}};
    for (const auto &c : cases) {
        test_input in(f);
        uint32_t tag = uint32_t(uint8_t(c.tag[0])) << 24 | uint32_t(uint8_t(c.tag[1])) << 16 |
                       uint32_t(uint8_t(c.tag[2])) << 8 | uint8_t(c.tag[3]);
        const TBLHD *e = search_tbl(in.font, tag);
        EXPECT_EQ(e != nullptr, c.found) << c.tag;
        if (e) {
            EXPECT_EQ(e->offset, c.off) << c.tag;
        }
    }
}

TEST(search_tbl, never_matches_an_entry_cut_short_by_the_end_of_the_file)
{
    // The file ends two bytes into a second entry. Those two bytes and the
    // last two of the first entry's tag, still in the buffer, spell "head":
    // a partial entry must not be taken for one.
    bytes f = dir_of({{"xxad", 12, 4}}, 2);
    add_str(f, "he");
    test_input in(f);
    EXPECT_FALSE(search_tbl(in.font, tag4("head")));
    EXPECT_TRUE(search_tbl(in.font, tag4("xxad")));

    test_input none(dir_of({{"head", 12, 4}}, 0));   // numTables 0
    EXPECT_FALSE(search_tbl(none.font, tag4("head")));
}

TEST(load_tbl, reads_at_top_plus_offset_and_refuses_a_short_table)
{
    bytes body = {1, 2, 3, 4, 5, 6, 7, 8};
    struct {
        const char *what;
        uint32_t off, len;
        size_t lead;
        bool ok;
    } cases[] = {
        {"whole table", 28, 8, 0, true},
        {"behind a lead of 256 bytes", 28, 8, 256, true},
        {"length 0", 28, 0, 0, true},
        {"runs past the end of the file", 28, 9, 0, false},
        {"offset past the end", 0xFFFFFFF0, 8, 0, false},
    };
    for (const auto &c : cases) {
        bytes f(c.lead, 0xEE);
        bytes d = dir_of({{"glyf", c.off, c.len}}, 1);
        f.insert(f.end(), d.begin(), d.end());
        f.insert(f.end(), body.begin(), body.end());
        test_input in(f, c.lead);
        const TBLHD *e = search_tbl(in.font, tag4("glyf"));
        ASSERT_TRUE(e) << c.what;
        unsigned char dst[16] = {};
        uint32_t got = 0;
        inproc_res r = inproc([&](logbuf &) { got = load_tbl(in.font, *e, dst); });
        if (c.ok) {
            EXPECT_FALSE(r.ended) << c.what;
            EXPECT_EQ(got, c.len) << c.what;
            EXPECT_EQ(bytes(dst, dst + c.len), bytes(body.begin(), body.begin() + c.len)) << c.what;
        } else {
            EXPECT_EQ(r.out, "error : broken table[glyf]\n") << c.what;
            EXPECT_EQ(r.status, 1) << c.what;
        }
    }
}

TEST(load_whole, each_table_keeps_its_own_bytes)
{
    // Tables loaded one after another, the first kept while the later ones
    // are read: none is written over, an empty one reads as empty, and a
    // missing or cut-short one ends the run with its line.
    bytes f = dir_of({{"name", 76, 4}, {"cmap", 80, 6}, {"post", 86, 0}, {"gasp", 86, 9}}, 4);
    for (uint8_t b : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        f.push_back(b);
    test_input in(f);
    tbl_data name = load_whole(in.font, tag4("name"));
    const tbl_data cmap = load_whole(in.font, tag4("cmap"));
    const tbl_data post = load_whole(in.font, tag4("post"));
    const tbl_data moved = std::move(name);   // the bytes go with the table
    EXPECT_EQ(bytes(moved.r.p, moved.r.p + moved.r.n), (bytes{1, 2, 3, 4}));
    EXPECT_EQ(bytes(cmap.r.p, cmap.r.p + cmap.r.n), (bytes{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(post.r.n, 0u);
    EXPECT_EQ(inproc([&](logbuf &) { load_whole(in.font, tag4("gasp")); }).out,
              "error : broken table[gasp]\n");
    EXPECT_EQ(inproc([&](logbuf &) { load_whole(in.font, tag4("hhea")); }).out,
              "error : not found table[hhea]\n");
}
