// glyphwain as a library: one call converts a font held in memory, writing
// its outputs through a sink and returning the lines a run prints.
//
// Two conversions may run at once on different threads, each with its own
// sink. The calls of a sink may come from several threads of one
// conversion (bitmap strikes are written on worker threads), each output
// written by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glyphwain {

// create's answer when the name is that of a file the sink guards (the
// input): the conversion ends with an error and nothing is written.
inline constexpr int sink_is_input = -2;

// Where a conversion's outputs go. An output is created by name, written
// (appending is a write at its end; a gap left by a later offset reads as
// zeros), then committed once it is whole or abandoned. When the run ends,
// finish keeps every committed output or drops them all.
struct sink {
    virtual ~sink() = default;
    // The id (0 or more) of a new output, -1 when it cannot be made (errno
    // says why), or sink_is_input. mime is its type, e.g.
    // "application/x-truetype".
    virtual int create(const std::string &name, const char *mime) = 0;
    virtual bool write_at(int id, const void *p, size_t n, uint64_t off) = 0;
    virtual bool commit(int id) = 0;
    // Drops an output, committed or not, until finish.
    virtual void abandon(int id) = 0;
    // keep: the run is complete. False when a committed output could not
    // be kept; failed then names it, and what was not yet kept is dropped.
    virtual bool finish(bool keep, std::string &failed) = 0;
};

// One output kept in memory.
struct output {
    std::string name;
    std::string mime;
    std::vector<unsigned char> bytes;
};

// Keeps each output as bytes; outputs lists them, in the order they were
// committed, once finish has kept them.
struct mem_sink : sink {
    mem_sink();
    ~mem_sink() override;
    std::vector<output> outputs;

    int create(const std::string &name, const char *mime) override;
    bool write_at(int id, const void *p, size_t n, uint64_t off) override;
    bool commit(int id) override;
    void abandon(int id) override;
    bool finish(bool keep, std::string &failed) override;

  private:
    struct state;
    std::unique_ptr<state> s_;
};

// Writes each output under a temporary name beside its final one; finish
// renames them all into place, with their type in the file's MIME
// attribute, or removes them. A file the sink guards is never replaced.
struct file_sink : sink {
    file_sink();
    ~file_sink() override;   // drops whatever finish has not kept
    // Refuses outputs whose final name is this open file (any name for it:
    // a symlink, a hard link); a descriptor that is not open is ignored.
    void guard(int fd);
    // The same for the file at path; a path that names none is ignored.
    void guard(const std::string &path);

    int create(const std::string &name, const char *mime) override;
    bool write_at(int id, const void *p, size_t n, uint64_t off) override;
    bool commit(int id) override;
    void abandon(int id) override;
    bool finish(bool keep, std::string &failed) override;

  private:
    struct state;
    std::unique_ptr<state> s_;
};

// What the command line offers, but the input and help texts.
struct options {
    bool be = false;               // -be: also each bitmap strike as output_<size>
    bool all_tables = false;       // --all-tables
    int jobs = 0;                  // --jobs=N; 0: up to 4, as the machine has
    std::string face;              // --face=N or --face=NAME; empty: the default face
    bool list = false;             // --list: only the lines naming the faces
    std::string output = "out";    // outputname: output.ttf, output_<size>
    bool all_faces = false;        // --all-faces: every face, to output-<face name>
    bool bdf = false;              // --bdf: also each strike as output_<size>.bdf
    bool outline = false;          // --outline: a bitmap face as output_<size>.ttf, outlines traced
};

struct result {
    int status = 0;              // the command line's exit status: 0, or 1 on error
    std::string lines;           // what it prints on standard output
    std::string diagnostics;     // what it prints on standard error
};

// Converts the font file of size bytes at data.
result convert(const void *data, size_t size, const options &o, sink &s);

}
