// glyphwain as a library: one call converts a font held in memory, or a
// font file with the companion that keeps its fork, writing its outputs
// through a sink and returning the lines a run prints, its exit status,
// and how the run and each face ended.
//
// Two conversions may run at once on different threads, each with its own
// sink. The calls of a sink may come from several threads of one
// conversion (bitmap strikes are written on worker threads), each output
// written by one thread at a time.
//
// What throws: convert and convert_file return every failure of a run,
// running out of memory included, in their result; they throw only what a
// sink of the caller's throws from its own calls. The sinks here throw
// nothing but std::bad_alloc, from their constructors and create. version
// throws nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glyphwain/version.h>

// The names a shared libglyphwain exports.
#define GLYPHWAIN_API __attribute__((visibility("default")))

namespace glyphwain {

// The version of the library, "major.minor.patch".
GLYPHWAIN_API const char *version() noexcept;

// create's answer when the name is that of a file the sink guards (the
// input): the conversion ends with an error and nothing is written.
inline constexpr int sink_is_input = -2;

// Where a conversion's outputs go. An output is created by name, written
// (appending is a write at its end; a gap left by a later offset reads as
// zeros), then committed once it is whole or abandoned. When the run ends,
// finish keeps every committed output or drops them all.
struct GLYPHWAIN_API sink {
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
struct GLYPHWAIN_API mem_sink : sink {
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
struct GLYPHWAIN_API file_sink : sink {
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
    bool woff2 = false;            // --woff2: each .ttf also as .woff2 beside it
};

// What made a run, or one face of it, fail: each "error : " line the
// command line prints has one kind (the README gives the table).
enum class error_kind {
    none,
    usage,              // options or operands the command line cannot take
    input_unreadable,   // the input (or its companion) cannot be read
    not_a_font,         // no font in the input, or a face of nothing to convert
    no_such_face,       // --face names no face of the file
    damaged,            // a table, a container or a classic font that does not read
    unsupported,        // a form the converter does not take (a cmap format)
    no_bitmaps,         // -be or --bdf asked for strikes the face has not
    output_refused,     // an output cannot be made or written, is the input, or is too large
    out_of_memory,
    faces_failed,       // --all-faces: some faces failed, the others kept their outputs
};

enum class face_status {
    converted,
    failed,
    skipped,            // nothing to convert: a classic family of stub fonts
};

// One face of the input as the run left it.
struct face_result {
    int number = 0;                     // as --list numbers it, from 1
    std::string name;                   // its face name, as --all-faces names outputs
    face_status status = face_status::converted;
    error_kind error = error_kind::none;
    std::string message;                // its error line, without "error : "
    std::vector<std::string> outputs;   // what it wrote, in order; none when it failed
};

struct result {
    int status = 0;              // the command line's exit status: 0, or 1 on error
    std::string lines;           // what it prints on standard output
    std::string diagnostics;     // what it prints on standard error
    error_kind error = error_kind::none;   // why the run failed
    std::vector<face_result> faces;        // the faces it converted or passed over
};

// Converts the font file of size bytes at data.
GLYPHWAIN_API result convert(const void *data, size_t size, const options &o, sink &s);

// Converts the font file at path as the command line does: an empty file,
// or one that holds no font, stands for the AppleDouble companion that
// holds its resource fork (._name, .AppleDouble/name, or __MACOSX/.../._name
// above it). A file_sink refuses outputs that would replace the input.
GLYPHWAIN_API result convert_file(const std::string &path, const options &o, sink &s);

}
