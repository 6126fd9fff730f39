// An output written under a temporary name in its own directory and renamed
// over the final name only once it is complete, so that a failed run never
// leaves a half-written file under that name nor destroys an earlier one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct ofile {
    FILE *fp = nullptr;
    std::string tmp;    // the temporary file while it is being written
    std::string path;   // the final name
};

// Creates the temporary file for path. False when it cannot be created.
bool of_open(ofile &f, const std::string &path);

// Checked write and positioning; false on any failure.
bool of_write(ofile &f, const void *p, size_t n);
bool of_seek(ofile &f, uint64_t off);

// Flushes and closes the file and renames it to its final name. On failure
// the temporary file is removed and false returned.
bool of_commit(ofile &f);

// Closes and removes an unfinished output; harmless when none is open.
void of_drop(ofile &f);
