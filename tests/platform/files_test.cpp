// Outputs written through the window, kept by the file sink, and their file
// type.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include "platform/fd.h"
#include "platform/ftype.h"
#include "platform/outfile.h"
#include "support/font_kit.h"
#include "support/run_bin.h"

TEST(ofile, appears_under_its_name_only_when_the_run_is_complete)
{
    scratch s;
    write_file(s / "out", {'o', 'l', 'd'});
    glyphwain::file_sink sink;
    ofile f;
    ASSERT_EQ(of_open(f, sink, s / "out", "application/x-test"), 0);
    ASSERT_TRUE(of_write(f, "0123456789", 10));
    ASSERT_TRUE(of_flush(f));
    ASSERT_TRUE(of_put(f, "ab", 2, 2));
    EXPECT_EQ(read_file(s / "out"), (bytes{'o', 'l', 'd'}));
    EXPECT_EQ(s.files().size(), 2u);   // the old file and the temporary one
    ASSERT_TRUE(of_commit(f));
    // Committed, it waits for the end of the run under its temporary name.
    EXPECT_EQ(read_file(s / "out"), (bytes{'o', 'l', 'd'}));
    std::string failed;
    ASSERT_TRUE(sink.finish(true, failed));
    EXPECT_EQ(read_file(s / "out"), (bytes{'0', '1', 'a', 'b', '4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(s.files(), std::vector<std::string>{"out"});
    struct stat st;
    ASSERT_EQ(stat((s / "out").c_str(), &st), 0);
    mode_t m = umask(0);
    umask(m);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~m);

    // Abandoned, or committed in a run that fails: no trace, the old file kept.
    ASSERT_EQ(of_open(f, sink, s / "out", "application/x-test"), 0);
    ASSERT_TRUE(of_write(f, "x", 1));
    of_drop(f);
    ASSERT_EQ(of_open(f, sink, s / "out2", "application/x-test"), 0);
    ASSERT_TRUE(of_write(f, "y", 1));
    ASSERT_TRUE(of_commit(f));
    EXPECT_EQ(s.files().size(), 2u);
    ASSERT_TRUE(sink.finish(false, failed));
    EXPECT_EQ(s.files(), std::vector<std::string>{"out"});
    EXPECT_EQ(read_file(s / "out").size(), 10u);

    EXPECT_EQ(of_open(f, sink, s / "no/dir/out", "application/x-test"), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(ofile, window_writes_give_the_bytes_of_a_plain_buffer)
{
    // Sequential writes, skips within and beyond the window, and records
    // built in place across window ends: the output holds what one buffer
    // written in order would hold, in either sink.
    struct step {
        char op;       // 'w' write, 's' skip to, 'r' record built in place
        size_t n;      // bytes, or the offset to skip to
    };
    const std::vector<std::vector<step>> cases = {
        {{'w', 10}},
        {{'s', 172}, {'w', of_win - 172}, {'w', 4}},
        {{'w', 45}, {'s', 45 + 8 * 65536}, {'r', 30000}, {'r', of_slack}, {'w', 3}},
        {{'w', 1}, {'s', 100}, {'s', 3 * of_win + 5}, {'w', 2 * of_win + 7}},
        {{'r', of_win - 1}, {'r', of_slack}, {'r', 2}, {'r', of_slack}},
    };
    unsigned seed = 1;
    for (size_t k = 0; k < cases.size(); k++) {
        scratch s;
        glyphwain::file_sink fs;
        glyphwain::mem_sink ms;
        ofile f, g;
        bytes want;
        ASSERT_EQ(of_open(f, fs, s / "out", "application/x-test"), 0);
        ASSERT_EQ(of_open(g, ms, "out", "application/x-test"), 0);
        for (const step &st : cases[k]) {
            if (st.op == 's') {
                want.resize(st.n, 0);
                ASSERT_TRUE(of_skip(f, st.n));
                ASSERT_TRUE(of_skip(g, st.n));
                continue;
            }
            bytes b(st.n);
            for (auto &x : b)
                x = uint8_t(seed = seed * 1103515245 + 12345);
            want.insert(want.end(), b.begin(), b.end());
            for (ofile *o : {&f, &g}) {
                if (st.op == 'w') {
                    ASSERT_TRUE(of_write(*o, b.data(), b.size()));
                } else {
                    std::copy(b.begin(), b.end(), of_room(*o));
                    ASSERT_TRUE(of_add(*o, b.size()));
                }
            }
        }
        ASSERT_TRUE(of_commit(f));
        ASSERT_TRUE(of_commit(g));
        std::string failed;
        ASSERT_TRUE(fs.finish(true, failed));
        ASSERT_TRUE(ms.finish(true, failed));
        EXPECT_EQ(read_file(s / "out"), want) << "case " << k;
        ASSERT_EQ(ms.outputs.size(), 1u);
        EXPECT_EQ(ms.outputs[0].bytes, want) << "case " << k;
    }
}

TEST(ofile, an_output_left_unfinished_goes_with_its_ofile)
{
    // Outputs that end with their ofile, moved or not, in a run that
    // completes: only the committed one stays, no temporary file lingers,
    // and a moved-from ofile takes nothing with it.
    scratch s;
    glyphwain::file_sink sink;
    {
        ofile left;
        ASSERT_EQ(of_open(left, sink, s / "left", "application/x-test"), 0);
        ASSERT_TRUE(of_write(left, "x", 1));
        ASSERT_TRUE(of_flush(left));
        ofile kept;
        ASSERT_EQ(of_open(kept, sink, s / "kept", "application/x-test"), 0);
        ofile moved(std::move(kept));
        ASSERT_TRUE(of_write(moved, "k", 1));
        ASSERT_TRUE(of_commit(moved));
        ofile over;
        ASSERT_EQ(of_open(over, sink, s / "over", "application/x-test"), 0);
        over = std::move(left);   // drops "over", takes "left"
        EXPECT_EQ(s.files().size(), 2u);
    }
    ASSERT_EQ(s.files().size(), 1u);
    EXPECT_EQ(s.files()[0].rfind("kept.tmp", 0), 0u);
    std::string failed;
    ASSERT_TRUE(sink.finish(true, failed));
    EXPECT_EQ(s.files(), std::vector<std::string>{"kept"});
    EXPECT_EQ(read_file(s / "kept"), bytes{'k'});
}

TEST(unique_fd, closes_its_file_once_whoever_holds_it)
{
    const auto next_fd = [] {
        const int fd = open("/dev/null", O_RDONLY);
        close(fd);
        return fd;
    };
    const int fd0 = next_fd();
    {
        unique_fd a(open("/dev/null", O_RDONLY));
        ASSERT_TRUE(a);
        const int raw = a.get();
        unique_fd b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        unique_fd c(open("/dev/null", O_RDONLY));
        const int other = c.get();
        c = std::move(b);   // closes other
        EXPECT_EQ(fcntl(other, F_GETFD), -1);
        EXPECT_EQ(c.get(), raw);
    }
    EXPECT_EQ(next_fd(), fd0);
    unique_fd d(open("/dev/null", O_RDONLY));
    EXPECT_TRUE(d.reset());
    EXPECT_FALSE(d);
    EXPECT_TRUE(d.reset());   // nothing left to close
    EXPECT_EQ(next_fd(), fd0);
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
