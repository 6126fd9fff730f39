// The faces of the input: which container holds which sfnt, found before
// the run falls back to scanning for "true".
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include "container/res_fork.h"
#include "platform/fd.h"
#include "sfnt_in/inp.h"

struct face {
    // Where it was found, outermost first, e.g. "MacBinary II > resource
    // fork > sfnt id 20002 'Geneva Bold'", "TrueType collection > face 1"
    // (counted from 0), or "sfnt" for a bare one.
    std::string place;
    uint64_t dir_off;   // offset in face_set::in of the table directory (its version word)
    uint64_t base;      // offset the table offsets count from: the collection's start, else dir_off
    uint32_t version;   // the directory's first word: "true", 0x00010000, "OTTO", "typ1", ...
};

// A resource fork that checked out (a dfont, a MacBinary or AppleDouble
// fork, ...), for the classic bitmap fonts: its resources as read once.
struct res_fork_at {
    uint64_t off, len;   // in face_set::in
    std::string place;
    // Shared by the forks whose data and map are the same bytes (its `at`
    // is the first one's), so that entries repeating a large fork cannot
    // hold its list many times over.
    std::shared_ptr<const res_fork> rf;
};

struct face_set {
    inp_file in;                      // the stream the offsets refer to: the input, or decoded BinHex
    unique_fd tmp_fd;                 // the decoded stream when there is one
    bool recognised = false;          // a container (or a bare sfnt) checked out
    std::string what;                 // the outermost one: "sfnt", "dfont", "MacBinary II", ...
    std::vector<face> faces;          // in file order; a collection's in its own order
    std::vector<res_fork_at> forks;   // in file order
    // What was read already: container entries and resource references that
    // share bytes give one face, so that a few bytes cannot list millions.
    // ('d'ata or 'f'ork, off, len): whether it checked out as a resource fork
    std::map<std::tuple<char, uint64_t, uint64_t>, bool> seen;
    std::set<std::pair<uint64_t, uint64_t>> dirs;          // (dir_off, base) of faces
    // The forks' lists by (data off, data len, map off, map len).
    std::map<std::tuple<uint64_t, uint64_t, uint64_t, uint64_t>, std::shared_ptr<const res_fork>>
        lists;
};

// Recognises the container of f, nested: a bare sfnt, a collection, a
// resource fork (dfont), MacBinary, AppleSingle/AppleDouble or BinHex, and
// inside these their forks. A structure that does not check out is not that
// container; recognised stays false when none does. Quits only for BinHex
// that is found but broken (cut short, a failed CRC, a character outside
// its alphabet) or that cannot be decoded into a temporary file.
void find_faces(const inp_file &f, face_set &out);

// Closes the decoded stream, if any, and empties s.
void drop_faces(face_set &s);
