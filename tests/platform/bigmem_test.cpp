#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include "platform/bigmem.h"

// Buffers on both sides of the huge-page size are whole and writable, and
// moving one hands its mapping over instead of freeing it twice.
TEST(big_mem, every_size_is_whole_and_moves)
{
    const size_t mib2 = size_t(2) << 20;
    for (size_t n : {size_t(1), size_t(4095), size_t(4097), mib2 - 1, mib2, mib2 + 1,
                     5 * mib2 + 12345}) {
        SCOPED_TRACE(n);
        big_mem a = big_alloc(n);
        ASSERT_NE(a.p, nullptr);
        EXPECT_GE(a.len, n);
        std::memset(a.p, 0xA5, n);
        big_mem b(std::move(a));
        EXPECT_EQ(a.p, nullptr);
        EXPECT_EQ(b.p[0], 0xA5);
        EXPECT_EQ(b.p[n - 1], 0xA5);
        big_mem c;
        c = std::move(b);
        EXPECT_EQ(c.p[n - 1], 0xA5);
    }
}
