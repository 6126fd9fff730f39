#include "py_sink.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <pybind11/pybind11.h>
#include <sys/mman.h>

namespace py = pybind11;

namespace
{
// Each output starts with room for this many bytes: more than glibc's
// largest mmap threshold, so that its storage is mapped on its own. Room
// not written costs no memory, and growing or cutting it remaps pages
// instead of copying bytes.
constexpr size_t room = size_t(64) << 20;
constexpr uintptr_t huge = uintptr_t(2) << 20;

// Huge pages where the system gives them on request: faulting in a large
// output 4 KiB at a time costs more than the whole conversion writing it.
void want_huge(void *p, size_t n)
{
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + n) & ~(huge - 1);
    if (e > a)
        madvise(reinterpret_cast<void *>(a), e - a, MADV_HUGEPAGE);
}

// The bytes object resized to n; false, and the object gone, when there is
// no memory for it. With the GIL held.
bool resize_held(py_out &o, size_t n)
{
    if (n > size_t(PY_SSIZE_T_MAX) || _PyBytes_Resize(&o.data, Py_ssize_t(n)) != 0) {
        PyErr_Clear();
        Py_CLEAR(o.data);
        o.cap = o.len = 0;
        return false;
    }
    o.cap = n;
    return true;
}

bool resize(py_out &o, size_t n)
{
    py::gil_scoped_acquire gil;
    return resize_held(o, n);
}

// A new object of room bytes, huge pages asked for; null without memory.
// With the GIL held.
PyObject *fresh()
{
    PyObject *b = PyBytes_FromStringAndSize(nullptr, Py_ssize_t(room));
    if (!b) {
        PyErr_Clear();
        return nullptr;
    }
    want_huge(PyBytes_AS_STRING(b), room);
    return b;
}
} // namespace

py_sink::~py_sink()
{
    for (const std::unique_ptr<py_out> &o : outs_)
        Py_XDECREF(o->data);
    for (py_out &o : kept)
        Py_XDECREF(o.data);
    for (PyObject *b : spare_)
        Py_DECREF(b);
    for (PyObject *b : trash_)
        Py_DECREF(b);
}

void py_sink::stock(size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (PyObject *b = fresh())
            spare_.push_back(b);
}

bool py_sink::cut_kept()
{
    bool ok = true;
    for (py_out &o : kept)
        ok = resize_held(o, o.len) && ok;
    return ok;
}

py_out *py_sink::at(int id)
{
    std::lock_guard<std::mutex> l(mu_);
    if (id < 0 || size_t(id) >= outs_.size() || !outs_[size_t(id)]->data)
        return nullptr;
    return outs_[size_t(id)].get(); // this thread's alone until committed
}

int py_sink::create(const std::string &name, const char *mime)
{
    py_out *o;
    int id;
    {
        std::lock_guard<std::mutex> l(mu_);
        outs_.push_back(std::make_unique<py_out>());
        o = outs_.back().get();
        id = int(outs_.size() - 1);
    }
    o->name = name;
    o->mime = mime ? mime : "";
    {
        std::lock_guard<std::mutex> l(mu_);
        if (!spare_.empty()) {
            o->data = spare_.back();
            spare_.pop_back();
        }
    }
    if (!o->data) {
        py::gil_scoped_acquire gil;
        o->data = fresh();
        if (!o->data)
            throw std::bad_alloc();
    }
    o->cap = room;
    return id;
}

bool py_sink::write_at(int id, const void *p, size_t n, uint64_t off)
{
    py_out *o = at(id);
    if (!o || o->committed || off > SIZE_MAX - n)
        return false;
    if (off + n > o->cap && !resize(*o, std::max(off + n, 2 * o->cap)))
        return false;
    char *b = PyBytes_AS_STRING(o->data);
    // A gap reads as zeros; the room past len may hold old bytes.
    if (off > o->len)
        std::memset(b + o->len, 0, off - o->len);
    std::memcpy(b + off, p, n);
    o->len = std::max(o->len, size_t(off + n));
    return true;
}

bool py_sink::commit(int id)
{
    py_out *o = at(id);
    if (!o || o->committed)
        return false;
    std::lock_guard<std::mutex> l(mu_);
    o->committed = true;
    done_.push_back(id);
    return true;
}

void py_sink::abandon(int id)
{
    py_out *o = at(id);
    if (!o)
        return;
    std::lock_guard<std::mutex> l(mu_);
    trash_.push_back(std::exchange(o->data, nullptr));
}

bool py_sink::finish(bool keep, std::string &)
{
    std::vector<std::unique_ptr<py_out>> outs;
    std::vector<int> done;
    {
        std::lock_guard<std::mutex> l(mu_);
        outs.swap(outs_);
        done.swap(done_);
    }
    if (keep)
        for (const int id : done)
            if (outs[size_t(id)]->data) {
                kept.push_back(std::move(*outs[size_t(id)]));
                outs[size_t(id)]->data = nullptr; // kept's now
            }
    std::lock_guard<std::mutex> l(mu_);
    for (const std::unique_ptr<py_out> &o : outs)
        if (o->data)
            trash_.push_back(std::exchange(o->data, nullptr));
    return true;
}
