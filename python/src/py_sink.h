// A sink that writes each output straight into the bytes object Python
// gets, so that nothing is copied after the run. Its calls come without
// the GIL, from the run's threads: the objects a run takes are made before
// it (stock), cut to their length after it (cut_kept), and dropped with the
// sink, so that a strike thread takes the GIL only for an output past the
// stock or past an object's room, while other conversions' threads may
// hold it.
#pragma once
#include <Python.h>
#include <cstddef>
#include <cstdint>
#include <glyphwain/convert.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct py_out {
    std::string name, mime;
    PyObject *data = nullptr; // bytes of cap bytes, the first len written; null once dropped
    size_t cap = 0, len = 0;
    bool committed = false;
};

struct py_sink : glyphwain::sink {
    ~py_sink() override; // with the GIL held
    // With the GIL held, before the run: n objects ready for its outputs.
    void stock(size_t n);
    // With the GIL held, after the run: each kept output cut to its length;
    // false when there was no memory for one (it is then gone).
    bool cut_kept();
    // Filled by finish: the outputs the run kept, in the order they were
    // committed, each cut to its length. Whoever takes one's data owns it.
    std::vector<py_out> kept;

    int create(const std::string &name, const char *mime) override;
    bool write_at(int id, const void *p, size_t n, uint64_t off) override;
    bool commit(int id) override;
    void abandon(int id) override;
    bool finish(bool keep, std::string &failed) override;

private:
    std::mutex mu_; // outs_ grows on whichever thread creates an output
    std::vector<std::unique_ptr<py_out>> outs_;
    std::vector<int> done_; // committed, in order
    std::vector<PyObject *> spare_, trash_; // ready for an output; dropped, freed with the sink
    py_out *at(int id);
};
