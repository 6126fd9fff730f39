#include "platform/arena.h"
#include <gtest/gtest.h>
#include <cstdint>

TEST(arena, buffer_first_then_the_heap)
{
    alignas(16) unsigned char buf[256];
    arena a{buf, sizeof buf};
    const auto inside = [&](const void *p) {
        return static_cast<const unsigned char *>(p) >= buf &&
               static_cast<const unsigned char *>(p) < buf + sizeof buf;
    };
    arena_vec<uint32_t> v(&a);
    v.assign(16, 7);
    EXPECT_TRUE(inside(v.data()));
    EXPECT_EQ(a.used, 64u);
    // Past the buffer: the heap, and the values carried over.
    v.resize(100, 9);
    EXPECT_FALSE(inside(v.data()));
    EXPECT_EQ(v[15], 7u);
    EXPECT_EQ(v[99], 9u);
    // What is left still serves a block that fits, aligned.
    arena_vec<uint8_t> b(&a);
    b.assign(3, 1);
    arena_vec<uint64_t> w(&a);
    w.assign(2, 1);
    EXPECT_TRUE(inside(b.data()));
    EXPECT_TRUE(inside(w.data()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w.data()) % alignof(uint64_t), 0u);
    // A vector without an arena, and a copy of one with it, take the heap.
    arena_vec<uint32_t> h;
    h.assign(4, 1);
    const arena_vec<uint32_t> copy(v);
    EXPECT_FALSE(inside(h.data()));
    EXPECT_EQ(copy.get_allocator().a, nullptr);
}
