#include "platform/bigmem.h"
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {
constexpr size_t huge = big_page;
// Emscripten's munmap frees only a whole mapping: a part given back stays
// taken, and so does the rest. There are no huge pages there anyway.
#ifdef __EMSCRIPTEN__
constexpr bool trim_maps = false;
#else
constexpr bool trim_maps = true;
#endif

size_t round_up(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}
}

big_mem &big_mem::operator=(big_mem &&o) noexcept
{
    if (this != &o) {
        big_mem gone(std::move(*this));
        p = std::exchange(o.p, nullptr);
        len = std::exchange(o.len, 0);
    }
    return *this;
}

big_mem::~big_mem()
{
    if (p && len < big_heap_max)
        std::free(p);
    else if (p)
        munmap(p, len);
}

big_mem big_alloc(size_t n)
{
    if (n < big_heap_max) {
        big_mem b;
        b.p = static_cast<unsigned char *>(std::malloc(n));
        if (!b.p)
            throw std::bad_alloc();
        b.len = n;
        return b;
    }
    const size_t len = round_up(n, 4096);
    if (len < n || len > SIZE_MAX - huge)
        throw std::bad_alloc();
    // Mapped a block larger, so that a 2 MiB boundary lies where the buffer
    // starts; the ends around it go back at once.
    const size_t over = trim_maps && len >= huge ? len + huge : len;
    void *m = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    auto *at = static_cast<unsigned char *>(m);
    if (over > len) {
        const size_t head = round_up(reinterpret_cast<uintptr_t>(at), huge) -
                            reinterpret_cast<uintptr_t>(at);
        if (head)
            munmap(at, head);
        if (over - head > len)
            munmap(at + head + len, over - head - len);
        at += head;
        // Only the whole blocks: a partly used block would be resident whole.
        // A system without huge pages refuses the advice, and the buffer
        // works as it is.
        madvise(at, len / huge * huge, MADV_HUGEPAGE);
    }
    big_mem b;
    b.p = at;
    b.len = len;
    return b;
}
