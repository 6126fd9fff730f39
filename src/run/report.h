// What --report=FILE.json tells of an --into run: each file, its faces and
// its outputs, and the counts of the summary line.
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

struct face_rep {
    int number = 0;
    std::string name, kind, status, error, line;   // line: the face's last line
    std::vector<std::string> outputs;
};

struct file_rep {
    std::string rel, path;
    std::string kind;     // TrueType, bitmap-only, classic, other, empty fork, no font; empty: unread
    std::string status;   // converted, partly, failed, empty fork, no font
    std::string line;     // the file's last line
    std::vector<face_rep> faces;
};

struct file_count {
    size_t total = 0, converted = 0, partly = 0, empty = 0, no_font = 0, failed = 0;
};

// s as a JSON string. A byte that is not part of well-formed UTF-8 becomes
// \udcXX, as Python's file-name decoding gives it, so that a file's name
// is kept whatever its bytes.
std::string json_str(const std::string &s);

// The report of files (those done, in input order), the counts, and how
// the run ended ("complete", "error" or "interrupted").
std::string report_json(const std::vector<const file_rep *> &files, const file_count &n,
                        const char *ended);

// Writes text to path under a temporary name, renamed into place when
// whole, with the given mode; false (errno says why) when it cannot.
bool write_report(const std::string &path, const std::string &text, mode_t mode);
