#include "sfnt_in/face_info.h"
#include "support/inproc.h"

namespace {
std::string u16(const std::string &ascii)
{
    std::string s;
    for (char c : ascii) {
        s.push_back('\0');
        s.push_back(c);
    }
    return s;
}

// Each name is converted once, from the record a walk over all of them
// would have left: the last Macintosh Roman one, else the first Windows
// English one of a character or more.
TEST(face_info, each_name_from_the_record_a_full_walk_takes)
{
    struct {
        const char *what;
        std::vector<name_ent> recs;
        std::string family;
    } cases[] = {
        {"the last Macintosh record",
         {{1, 0, 0, 1, "First"}, {3, 1, 0x409, 1, u16("Win")}, {1, 0, 0, 1, "Last"}}, "Last"},
        {"a Macintosh record after a Windows one",
         {{3, 1, 0x409, 1, u16("Win")}, {1, 0, 0, 1, "Mac"}}, "Mac"},
        {"an empty Macintosh record still wins",
         {{1, 0, 0, 1, ""}, {3, 1, 0x409, 1, u16("Win")}}, ""},
        {"the first Windows record", {{3, 1, 0x409, 1, u16("One")}, {3, 1, 0x409, 1, u16("Two")}},
         "One"},
        {"a Windows record too short for a character is passed over",
         {{3, 1, 0x409, 1, "x"}, {3, 1, 0x409, 1, u16("Two")}}, "Two"},
        {"other languages are not read", {{3, 1, 0x411, 1, u16("Ja")}, {1, 0, 5, 1, "De"}}, ""},
    };
    for (const auto &c : cases) {
        std::vector<tbl> t = base_tables();
        for (tbl &x : t)
            if (x.tag == "name")
                x.data = name_tbl(c.recs);
        test_input in(make_sfnt(t));
        face_info fi;
        read_face_info(in.font, tag4("bloc"), fi);
        EXPECT_EQ(fi.family, c.family) << c.what;
    }
}
}
