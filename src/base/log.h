// Where a phase's lines go: straight to a stream, or kept as text when the
// caller wants them later (a strike made on another thread, a test).
#pragma once
#include <cstdio>
#include <string>

struct logbuf {
    FILE *to = nullptr;   // null: lines are kept in text
    std::string text;
    // Diagnostics for the user (`glyphwain: WHAT: REASON`), apart from the
    // progress lines: a stream, or kept in err_text when null.
    FILE *err = nullptr;
    std::string err_text;
};

// Appends one printf-formatted piece (the format carries its own newline).
void lprintf(logbuf &l, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Appends one warning about damaged bitmap data: "broken bitmap data: "
// then the formatted piece (the format carries its own newline).
void bits_warn(logbuf &l, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Writes one diagnostic line: "glyphwain: " then the formatted text and a
// newline (the format carries none).
void ldiag(logbuf &l, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Moves what l kept to dst, in order: its lines and its diagnostics.
void log_pass(logbuf &l, logbuf &dst);
