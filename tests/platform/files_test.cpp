// Outputs renamed into place when complete, and their file type.
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include "platform/ftype.h"
#include "platform/outfile.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

TEST(ofile, appears_under_its_name_only_when_committed)
{
    scratch s;
    write_file(s / "out", {'o', 'l', 'd'});
    ofile f;
    ASSERT_TRUE(of_open(f, s / "out"));
    ASSERT_TRUE(of_write(f, "0123456789", 10));
    ASSERT_TRUE(of_seek(f, 2));
    ASSERT_TRUE(of_write(f, "ab", 2));
    EXPECT_EQ(read_file(s / "out"), (bytes{'o', 'l', 'd'}));
    EXPECT_EQ(s.files().size(), 2u);   // the old file and the temporary one
    ASSERT_TRUE(of_commit(f));
    EXPECT_EQ(read_file(s / "out"), (bytes{'0', '1', 'a', 'b', '4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(s.files(), std::vector<std::string>{"out"});
    struct stat st;
    ASSERT_EQ(stat((s / "out").c_str(), &st), 0);
    mode_t m = umask(0);
    umask(m);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~m);

    ASSERT_TRUE(of_open(f, s / "out"));
    ASSERT_TRUE(of_write(f, "x", 1));
    of_drop(f);
    EXPECT_EQ(s.files(), std::vector<std::string>{"out"});
    EXPECT_EQ(read_file(s / "out").size(), 10u);

    EXPECT_FALSE(of_open(f, s / "no/dir/out"));
}

TEST(set_ftype, attaches_the_type)
{
    scratch s;
    write_file(s / "f", {1});
    set_ftype((s / "f").c_str(), "application/x-truetype");
    char buf[64];
    ssize_t n = getxattr((s / "f").c_str(), ftype_attr, buf, sizeof buf);
    if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "no extended attributes on this file system";
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, size_t(n)), "application/x-truetype");
    set_ftype((s / "missing").c_str(), "application/x-truetype");   // goes unnoticed
}
