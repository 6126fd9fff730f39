// Memory for large loaded tables. Fresh memory costs a page fault for every
// 4 KiB touched, which for a table of megabytes is slower than reading it;
// where the system gives huge pages, the whole 2 MiB blocks inside such a
// buffer are backed by them and fault once each.
#pragma once
#include <cstddef>

// The huge page size, on x86-64 and most others.
inline constexpr size_t big_page = size_t(2) << 20;

// Below this a buffer comes from the heap: a mapping of its own costs two
// system calls, and in a process of several threads (--into's files) each
// unmapping stops the other threads' CPUs to flush their TLBs.
inline constexpr size_t big_heap_max = big_page / 2;

struct big_mem {
    unsigned char *p = nullptr;
    size_t len = 0;   // bytes mapped, or allocated when below big_heap_max

    big_mem() = default;
    big_mem(const big_mem &) = delete;
    big_mem &operator=(const big_mem &) = delete;
    big_mem(big_mem &&o) noexcept : p(o.p), len(o.len) { o.p = nullptr, o.len = 0; }
    big_mem &operator=(big_mem &&o) noexcept;
    ~big_mem();
};

// At least n bytes (n > 0), not cleared; throws std::bad_alloc when the
// system has no room.
big_mem big_alloc(size_t n);
