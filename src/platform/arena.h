// Storage carved from one buffer the owner gives, for vectors that are
// refilled strike after strike: taking is a bump, giving back within the
// buffer is nothing, and a block that does not fit comes from the heap.
// The project's own, as not every C++ library it is built with (the web
// build's) has <memory_resource>.
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

struct arena {
    unsigned char *p;
    size_t len;
    size_t used = 0;
};

inline void *arena_take(arena *a, size_t n, size_t align)
{
    if (a) {
        const size_t at = (a->used + align - 1) / align * align;
        if (at <= a->len && n <= a->len - at) {
            a->used = at + n;
            return a->p + at;
        }
    }
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new(n, std::align_val_t(align));
    return ::operator new(n);
}

inline void arena_give(arena *a, void *q, size_t align)
{
    const auto *b = static_cast<unsigned char *>(q);
    if (a && b >= a->p && b < a->p + a->len)
        return;
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(q, std::align_val_t(align));
    else
        ::operator delete(q);
}

// An allocator on an arena, or on the heap when it has none. Like the
// standard's polymorphic one, it stays with its container: a copy of the
// container takes the heap.
template <class T> struct arena_alloc {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    arena *a = nullptr;

    arena_alloc() = default;
    arena_alloc(arena *a) : a(a) {}
    template <class U> arena_alloc(const arena_alloc<U> &o) : a(o.a) {}
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(arena_take(a, n * sizeof(T), alignof(T)));
    }
    void deallocate(T *q, size_t) { arena_give(a, q, alignof(T)); }
    arena_alloc select_on_container_copy_construction() const { return {}; }
    template <class U> bool operator==(const arena_alloc<U> &o) const { return a == o.a; }
};

template <class T> using arena_vec = std::vector<T, arena_alloc<T>>;
