// A sink that writes each output straight into the bytes object Python
// gets, so that nothing is copied after the run. Its calls come without
// the GIL, from the run's threads; they take it only to make, grow, cut or
// drop an object.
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
    py_out *at(int id);
};
