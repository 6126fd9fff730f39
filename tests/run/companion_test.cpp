/*
 * Pins down, on path strings alone, where the fork of an emptied input may lie. companion_names
 * turns the input as typed and its real path into an ordered list of candidates. is_companion goes
 * the other way and tells from a path's spelling whether it is such a candidate.
 */
#include "run/companion.h"
#include <gtest/gtest.h>

TEST(companion_names, beside_the_input_then_each_macosx_above_it)
{
    using v = std::vector<std::string>;
    EXPECT_EQ(companion_names("a.suit", ""), (v{"._a.suit", ".AppleDouble/a.suit"}));
    // The first two names keep the folder as typed; the __MACOSX ones are built from the real
    // path, nearest folder first.
    EXPECT_EQ(companion_names("fonts/a.suit", "/fonts/a.suit"),
              (v{"fonts/._a.suit", "fonts/.AppleDouble/a.suit", "/fonts/__MACOSX/._a.suit",
                 "/__MACOSX/fonts/._a.suit"}));
    EXPECT_EQ(companion_names("../x/a", "/w/x/a"),
              (v{"../x/._a", "../x/.AppleDouble/a", "/w/x/__MACOSX/._a", "/w/__MACOSX/x/._a",
                 "/__MACOSX/w/x/._a"}));
    // No real path, or not one from the root: the two beside it alone.
    EXPECT_EQ(companion_names("a", "a").size(), 2u);
    EXPECT_EQ(companion_names("a", "/").size(), 2u);
    // At most macosx_levels directories up.
    std::string deep;
    for (int k = 0; k < 100; k++)
        deep += "/d";
    EXPECT_EQ(companion_names("a", deep + "/a").size(), 2u + macosx_levels);
}

TEST(is_companion, by_name_and_folder)
{
    // The false rows hold near misses: "._" inside a name, a folder merely ending in the mark, and
    // .AppleDouble with nothing under it.
    struct {
        const char *name;
        bool is;
    } cases[] = {
        {"._a.suit", true},           {"fonts/._a", true},
        {"__MACOSX/fonts/._a", true}, {"__MACOSX/a", true},
        {"x/__MACOSX/y/b", true},     {".AppleDouble/a", true},
        {"x/.AppleDouble/a", true},   {"a.suit", false},
        {"fonts/a._b", false},        {"my__MACOSX/a", false},
        {"x.AppleDouble/a", false},   {".AppleDouble", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_companion(c.name), c.is) << c.name;
}
