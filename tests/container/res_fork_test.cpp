#include "container/res_fork.h"
#include <functional>
#include <gtest/gtest.h>
#include "container/cont_kit.h"

namespace {
// vers, FOND, two sfnt and an NFNT, with the sfnt data ahead of the FOND
// and in the opposite order of their IDs.
std::vector<rsrc> family()
{
    return {
        {"vers", 1, bytes(12, 0x11)},
        {"sfnt", 20002, tiny_sfnt("true", 3), "Geneva Bold", 0x20},
        {"sfnt", -5, tiny_sfnt("true", 5)},
        {"FOND", 128, bytes(66, 0x22), "Geneva"},
        {"NFNT", 3000, bytes(30, 0x33), nullptr, 0x58},
    };
}

// Fork offset of reference k of the type list's type t.
uint32_t ref_at(const fork_img &fk, int t, int k)
{
    const uint32_t ro = at16(fk.b, fk.type_list + 2 + 8 * t + 6);
    return fk.type_list + ro + 12 * k;
}
}

TEST(read_res_fork, lists_every_resource_in_map_order)
{
    const std::vector<rsrc> rs = family();
    for (bool dfont : {false, true}) {
        for (uint64_t lead : {0, 100}) {
            fork_img fk = make_fork(rs, dfont);
            bytes file(lead, 0xEE);
            file.insert(file.end(), fk.b.begin(), fk.b.end());
            tmp_inp in(file);
            res_fork rf;
            ASSERT_TRUE(read_res_fork(in.f, region{lead, fk.b.size()}, rf)) << dfont << lead;
            EXPECT_EQ(rf.data.off, lead + 256);
            EXPECT_EQ(rf.map.off, lead + fk.map_off);
            struct {
                const char *type;
                int16_t id;
                size_t src;   // index in rs
            } want[] = {{"vers", 1, 0},   {"sfnt", -5, 2},    {"sfnt", 20002, 1},
                        {"FOND", 128, 3}, {"NFNT", 3000, 4}};
            ASSERT_EQ(rf.ents.size(), std::size(want));
            for (size_t i = 0; i < std::size(want); i++) {
                const res_ent &e = rf.ents[i];
                const rsrc &r = rs[want[i].src];
                EXPECT_EQ(e.type, tag_of(want[i].type));
                EXPECT_EQ(e.id, want[i].id);
                EXPECT_EQ(e.attr, r.attr);
                EXPECT_EQ(e.named, r.name != nullptr);
                EXPECT_EQ(e.name, r.name ? r.name : "");
                EXPECT_EQ(e.off, lead + fk.at[want[i].src]) << i;
                EXPECT_EQ(e.len, r.data.size());
            }
        }
    }
}

TEST(read_res_fork, an_empty_map_or_one_longer_than_its_lists)
{
    fork_img empty = make_fork({});
    // A map padded far past what its 16-bit offsets can reach is read only
    // as far as they reach.
    fork_img padded = make_fork(family());
    const uint32_t pad = 3 << 20;
    put32(padded.b, 12, at32(padded.b, 12) + pad);
    padded.b.resize(padded.b.size() + pad, 0);
    struct {
        const char *what;
        bytes b;
        size_t n;
    } cases[] = {{"no types", empty.b, 0}, {"map padded by 3 MiB", padded.b, 5}};
    for (const auto &c : cases) {
        tmp_inp in(c.b);
        res_fork rf;
        ASSERT_TRUE(read_res_fork(in.f, region{0, c.b.size()}, rf)) << c.what;
        EXPECT_EQ(rf.ents.size(), c.n) << c.what;
    }
}

TEST(read_res_fork, a_fork_that_does_not_check_out_is_not_one)
{
    const fork_img good = make_fork(family());
    const uint32_t m = good.map_off, tl = good.type_list;
    const uint32_t map_len = at32(good.b, 12);
    // Types in the map: vers, sfnt, FOND, NFNT.
    struct {
        const char *what;
        std::function<void(bytes &)> harm;
    } cases[] = {
        {"header cut short", [](bytes &b) { b.resize(10); }},
        {"data offset inside the header", [](bytes &b) { put32(b, 0, 8); }},
        {"data area past the end", [](bytes &b) { put32(b, 8, uint32_t(b.size())); }},
        {"map offset past the end", [](bytes &b) { put32(b, 4, uint32_t(b.size()) + 4); }},
        {"map length past the end", [](bytes &b) { put32(b, 12, at32(b, 12) + 1); }},
        {"map offset near 4 GiB", [](bytes &b) { put32(b, 4, 0xFFFFFFF0); }},
        {"map shorter than its header", [](bytes &b) { put32(b, 12, 20); }},
        {"map inside the data area", [](bytes &b) { put32(b, 4, 260); }},
        {"type list past the map", [=](bytes &b) { put16(b, m + 24, map_len); }},
        {"type count past the map", [=](bytes &b) { put16(b, tl, 0x7000); }},
        {"references loop back into the type list", [=](bytes &b) { put16(b, tl + 2 + 8 + 6, 2); }},
        {"two types share a reference list",
         [=](bytes &b) { put16(b, tl + 2 + 8 + 6, at16(b, tl + 2 + 6)); }},
        {"reference list past the map", [=](bytes &b) { put16(b, tl + 2 + 6, 0xFFF0); }},
        {"reference count past the map", [=](bytes &b) { put16(b, tl + 2 + 4, 0x7FFF); }},
        {"data offset past the data area",
         [&](bytes &b) { put32(b, ref_at(good, 1, 0) + 4, 0x00FFFFFF); }},
        {"resource length past the data area",
         [&](bytes &b) { put32(b, good.at[1] - 4, 0x7FFFFFFF); }},
        {"resource length one past the data area",
         [&](bytes &b) { put32(b, good.at[4] - 4, at32(b, good.at[4] - 4) + 1); }},
        {"name offset past the map", [&](bytes &b) { put16(b, ref_at(good, 1, 1) + 2, 0xFFF0); }},
        {"name length past the map", [&](bytes &b) {
             // FOND's name "Geneva" is the last one in the name list.
             b[b.size() - 7] = 0xFF;
         }},
    };
    for (const auto &c : cases) {
        bytes b = good.b;
        c.harm(b);
        tmp_inp in(b);
        res_fork rf;
        EXPECT_FALSE(read_res_fork(in.f, region{0, b.size()}, rf)) << c.what;
        EXPECT_TRUE(rf.ents.empty()) << c.what;
    }
    // One resource whose type code, read as a reference, names it: a list
    // over the type list would check out but for where it lies.
    {
        fork_img fk = make_fork({{std::string("\xFF\xFF\0\0", 4), 0, bytes(4, 1)}});
        put16(fk.b, fk.type_list + 2 + 6, 0);
        tmp_inp in(fk.b);
        res_fork rf;
        EXPECT_FALSE(read_res_fork(in.f, region{0, fk.b.size()}, rf));
    }
    // The same fork cut to a region shorter than the file is checked
    // against the region.
    tmp_inp in(good.b);
    res_fork rf;
    EXPECT_FALSE(read_res_fork(in.f, region{0, good.b.size() - 1}, rf));
    EXPECT_TRUE(read_res_fork(in.f, region{0, good.b.size()}, rf));
}
