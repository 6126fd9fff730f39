/*
 * Formats printf-style pieces and sends them to a stream or, where the stream is null, onto the
 * end of a string. Progress lines and user diagnostics run on separate pairs of stream and string,
 * so each may go its own way. A logbuf filled as text is later handed on by log_pass, and the
 * order of those calls is the order of the final output. Nothing here locks, so a logbuf must be
 * used by one thread at a time.
 */
#include "base/log.h"
#include <cstdarg>
#include <string>

namespace {
void vlprintf(logbuf &l, const char *fmt, va_list ap)
{
    if (l.to) {
        std::vfprintf(l.to, fmt, ap);
    } else {
        char small[256];
        va_list aq;
        // The first vsnprintf uses up the list it is given; ap must stay unread for the second
        // try.
        va_copy(aq, ap);
        const int n = std::vsnprintf(small, sizeof small, fmt, aq);
        va_end(aq);
        if (n > 0 && size_t(n) < sizeof small) {
            l.text.append(small, size_t(n));
        } else if (n > 0) {
            // A piece of 256 characters or more is formatted again, straight into text. For n =
            // 300 the string grows by 301, as vsnprintf also writes a null, and the last resize
            // takes that null off.
            const size_t at = l.text.size();
            l.text.resize(at + size_t(n) + 1);
            std::vsnprintf(&l.text[at], size_t(n) + 1, fmt, ap);
            l.text.resize(at + size_t(n));
        }
    }
}
}

void lprintf(logbuf &l, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vlprintf(l, fmt, ap);
    va_end(ap);
}

void bits_warn(logbuf &l, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const char *prefix = "broken bitmap data: ";
    if (l.to)
        std::fputs(prefix, l.to);
    else
        l.text += prefix;
    vlprintf(l, fmt, ap);
    va_end(ap);
}

void log_pass(logbuf &l, logbuf &dst)
{
    if (!l.text.empty()) {
        if (dst.to)
            std::fwrite(l.text.data(), 1, l.text.size(), dst.to);
        else
            dst.text += l.text;
        // Printed text is let go: buffers kept for many strikes would
        // otherwise each hold the most any of them once held.
        if (l.text.capacity() > 4096)
            std::string().swap(l.text);
        else
            l.text.clear();
    }
    if (!l.err_text.empty()) {
        if (dst.err)
            std::fwrite(l.err_text.data(), 1, l.err_text.size(), dst.err);
        else
            dst.err_text += l.err_text;
        l.err_text.clear();
    }
}

void ldiag(logbuf &l, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    std::string line = "glyphwain: ";
    if (size_t(n) < sizeof small) {
        line.append(small, size_t(n));
    } else {
        // The arguments were used up by the first try, so the list is started afresh for a buffer
        // of the exact length.
        std::string big(size_t(n) + 1, '\0');
        va_start(ap, fmt);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        va_end(ap);
        big.resize(size_t(n));
        line += big;
    }
    line += '\n';
    if (l.err)
        std::fwrite(line.data(), 1, line.size(), l.err);
    else
        l.err_text += line;
}
