// An output written under a temporary name in its own directory and renamed
// over the final name only once it is complete, so that a failed run never
// leaves a half-written file under that name nor destroys an earlier one.
//
// Writes go through a page-aligned window and out with pwrite at offsets
// that are multiples of the window, which the page cache copies fastest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr size_t of_win = 128 * 1024;
// Room beyond the window, so that a record of up to this many bytes can be
// built in place at any position.
inline constexpr size_t of_slack = 64 * 1024;

struct of_mem_free {
    void operator()(unsigned char *p) const;
};

struct ofile {
    int fd = -1;
    std::string tmp;    // the temporary file while it is being written
    std::string path;   // the final name
    std::unique_ptr<unsigned char[], of_mem_free> win;   // kept for the next file
    uint64_t base = 0;  // file offset of win[0], a multiple of of_win
    size_t fill = 0;    // bytes of the window in use
};

// Creates the temporary file for path. False, with errno set, when it
// cannot be created.
bool of_open(ofile &f, const std::string &path);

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

// Closes a flushed file: it is complete under its temporary name.
bool of_finish(ofile &f);

// Renames a finished file to its final name. On failure the temporary
// file is removed and false returned.
bool of_rename(std::string &tmp, const std::string &path);

// Flushes, finishes and renames.
bool of_commit(ofile &f);

// Closes and removes an unfinished output; harmless when none is open.
void of_drop(ofile &f);
void of_unlink(std::string &tmp);
