// An output of a run as the phases write it: through a sink, which holds
// it apart from its final name until the run completes.
//
// Writes go through a page-aligned window and out at offsets that are
// multiples of the window, which the page cache copies fastest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <glyphwain/convert.h>

inline constexpr size_t of_win = 128 * 1024;
// Room beyond the window, so that a record of up to this many bytes can be
// built in place at any position.
inline constexpr size_t of_slack = 64 * 1024;

struct of_mem_free {
    void operator()(unsigned char *p) const;
};

// An output that is neither committed nor released when its ofile ends is
// abandoned then (of_drop): a run that stops on the way leaves none behind.
// The sink must outlive it.
struct ofile {
    glyphwain::sink *sink = nullptr;
    int id = -1;        // the sink's output while it is being written
    std::string path;   // the final name
    std::unique_ptr<unsigned char[], of_mem_free> win;   // kept for the next file
    uint64_t base = 0;  // offset of win[0], a multiple of of_win
    size_t fill = 0;    // bytes of the window in use

    ofile() = default;
    ofile(ofile &&o) noexcept;
    ofile &operator=(ofile &&o) noexcept;
    ~ofile();
};

// Creates the output path of type mime in s. 0, or what the sink's create
// answered: -1 (errno says why) or glyphwain::sink_is_input.
int of_open(ofile &f, glyphwain::sink &s, const std::string &path, const char *mime);

// Ends the run for of_open's answer e about the output path of kind ("ttf",
// "bmf"): "cannot open out-file(kind)", or, for an output that would replace
// the input, "out-file(kind) is the inp-file".
[[noreturn]] void quit_open(int e, const char *kind, const std::string &path);

// Appends n bytes at the write position.
bool of_write(ofile &f, const void *p, size_t n);

// Bytes left before the window's end: a piece of at most this many can be
// read straight into of_room.
size_t of_space(const ofile &f);

// Where the next n bytes (at most of_space or of_slack, whichever is larger)
// go; of_add counts them as written.
unsigned char *of_room(ofile &f);
bool of_add(ofile &f, size_t n);

// Moves the write position forward to off; the bytes skipped are zero.
bool of_skip(ofile &f, uint64_t off);

// Writes out what the window holds. After it, of_put writes at any offset.
bool of_flush(ofile &f);
bool of_put(ofile &f, const void *p, size_t n, uint64_t off);

// Flushes and commits: the output is whole. On failure it is abandoned.
bool of_commit(ofile &f);

// Hands the output, flushed, over to the caller, who commits or abandons it
// through the sink; f has none after it.
int of_release(ofile &f);

// Abandons an unfinished output; harmless when none is open.
void of_drop(ofile &f);
