/*
 * Checks the FOND reader on whole and cut tables, and the arithmetic that splits family and font
 * ids. Resources are packed in memory by make_fond, parsed through read(), and compared as flat
 * strings along with the log text. A damaged table must still give the entries that fit, so
 * result, entries and warning are checked together.
 */
#include "classic/classic_kit.h"
#include "classic/fond.h"
#include <gtest/gtest.h>

namespace
{
struct fond_out {
    bool ok;
    fond f;
    std::string log;
};

// Uses a fresh logbuf for each call, so the text returned belongs to this resource alone.
fond_out read(const bytes &b)
{
    fond_out r;
    logbuf log;
    r.ok = fond_read(view(b), r.f, log);
    r.log = log.text;
    return r;
}

// Each entry is size/style/id and a space, so expected strings end in a space and no entries give
// an empty string.
std::string ents_of(const fond &f)
{
    std::string s;
    for (const fond_ent &e : f.ents)
        s += std::to_string(e.size) + "/" + std::to_string(e.style) + "/" + std::to_string(e.id) +
             " ";
    return s;
}
} // namespace

TEST(fond_read, header_and_association_table)
{
    // The id -3 shows that ids are read as signed.
    bytes b = make_fond(1234, {{9, 0, 1200}, {12, 0, -3}, {12, 3, 1201}, {0, 0, 1234}});
    fond_out r = read(b);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log, "");
    EXPECT_EQ(r.f.flags, 0x1000);
    EXPECT_EQ(r.f.fam_id, 1234);
    EXPECT_EQ(r.f.first, 0);
    EXPECT_EQ(r.f.last, 255);
    EXPECT_EQ(ents_of(r.f), "9/0/1200 12/0/-3 12/3/1201 0/0/1234 "); // in stored order
}

TEST(fond_read, short_and_damaged_tables)
{
    // The header is 52 bytes, the count word 2 and an entry 6, so two entries make 66 bytes; cut
    // to 63, (63 - 54) / 6 leaves one whole entry. The stored count is one less than the real one:
    // 40 means 41, and 0xFFFF means none.
    const std::vector<fond_ent> two = {{9, 0, 1}, {10, 1, 2}};
    struct {
        const char *what;
        bytes b;
        bool ok;
        std::string ents, msg;
    } cases[] = {
        {"empty", {}, false, "", "broken bitmap data: FOND of 0 bytes, too short for its header"},
        {"no count word", bytes(fond_hdr_len + 1, 0), false, "", "FOND of 53 bytes"},
        {"count -1: no entries", make_fond(5, {}, 0xFFFF), true, "", ""},
        {"count word alone says one", make_fond(5, {}, 0), true, "",
         "broken bitmap data: FOND 5 lists 1 fonts, only 0 fit in its 54 bytes"},
        {"count beyond the entries", make_fond(5, two, 40), true, "9/0/1 10/1/2 ",
         "FOND 5 lists 41 fonts, only 2 fit in its 66 bytes"},
        {"half an entry at the end",
         [&] {
             bytes x = make_fond(5, two);
             x.resize(x.size() - 3);
             return x;
         }(),
         true, "9/0/1 ", "FOND 5 lists 2 fonts, only 1 fit in its 63 bytes"},
        {"the largest count", make_fond(5, two, 0xFFFE), true, "9/0/1 10/1/2 ",
         "lists 65535 fonts, only 2 fit"},
    };
    for (const auto &c : cases) {
        fond_out r = read(c.b);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(ents_of(r.f), c.ents) << c.what;
        // A row without a message demands silence, not just any log.
        if (c.msg.empty())
            EXPECT_EQ(r.log, "") << c.what;
        else
            EXPECT_NE(r.log.find(c.msg), std::string::npos) << c.what << ": " << r.log;
    }
}

TEST(fam_script, family_id_ranges)
{
    // From 16384 up, each script has 512 ids: 1 + (16896 - 16384) / 512 = 2, and 32767 gives 1 +
    // 31 = 32. Lower and negative ids give 0.
    struct {
        int id, script;
    } cases[] = {
        {0, 0},
        {3, 0},
        {16383, 0},
        {16384, 1},
        {16895, 1},
        {16896, 2},
        {17408, 3},
        {16384 + 512 * 6, 7},
        {16384 + 512 * 6 - 1, 6},
        {16384 + 512 * 28, 29},
        {32767, 32},
        {-1, 0},
        {-32768, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fam_script(int16_t(c.id)), c.script) << c.id;
}

TEST(font_res, family_and_size_of_a_font_id)
{
    // A font id is family * 128 + size: 396 splits into 3 and 12, and 32767, the largest int16_t,
    // into 255 and 127.
    struct {
        int id, fam, size;
    } cases[] = {{3 * 128 + 12, 3, 12}, {3 * 128, 3, 0}, {0, 0, 0}, {255 * 128 + 127, 255, 127}};
    for (const auto &c : cases) {
        EXPECT_EQ(font_res_fam(int16_t(c.id)), c.fam) << c.id;
        EXPECT_EQ(font_res_size(int16_t(c.id)), c.size) << c.id;
    }
}
