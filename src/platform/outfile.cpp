/*
 * Collects an output's bytes in one window and passes them to a sink at explicit offsets. of_open
 * claims a sink output, of_write, of_add and of_skip fill the window, and of_commit or of_release
 * ends the hold on it. base + fill is the write position throughout. An id of -1 means that no
 * output is held: writes then fail and of_drop does nothing.
 */
#include "platform/outfile.h"
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include "base/quit.h"

void of_mem_free::operator()(unsigned char *p) const
{
    std::free(p);
}

// The source's id becomes -1, so that its destructor abandons nothing and one ofile alone answers
// for the output.
ofile::ofile(ofile &&o) noexcept
    : sink(o.sink), id(std::exchange(o.id, -1)), path(std::move(o.path)), win(std::move(o.win)),
      base(o.base), fill(o.fill)
{
}

ofile &ofile::operator=(ofile &&o) noexcept
{
    if (this != &o) {
        // Abandoned before its id is overwritten, or the sink would keep an output that nobody
        // ends.
        of_drop(*this);
        sink = o.sink;
        id = std::exchange(o.id, -1);
        path = std::move(o.path);
        win = std::move(o.win);
        base = o.base;
        fill = o.fill;
    }
    return *this;
}

ofile::~ofile()
{
    of_drop(*this);
}

static bool put_all(ofile &f, const unsigned char *p, size_t n, uint64_t off)
{
    return f.id >= 0 && f.sink->write_at(f.id, p, n, off);
}

int of_open(ofile &f, glyphwain::sink &s, const std::string &path, const char *mime)
{
    of_drop(f);
    if (!f.win) {
        void *m = nullptr;
        // posix_memalign returns its error and need not set errno, so the code is copied there for
        // quit_open to read.
        if (const int e = posix_memalign(&m, 4096, of_win + of_slack)) {
            errno = e;
            return -1;
        }
        f.win.reset(static_cast<unsigned char *>(m));
    }
    const int id = s.create(path, mime);
    if (id < 0)
        return id;
    f.sink = &s;
    f.id = id;
    f.path = path;
    f.base = 0;
    f.fill = 0;
    return 0;
}

void quit_open(int e, const char *kind, const std::string &path)
{
    // Saved before the strings are built, since an allocation may change errno.
    const int err = errno;
    const std::string k = std::string("out-file(") + kind + ")";
    if (e == glyphwain::sink_is_input)
        quit(k + " is the inp-file", path + ": is the input file, not overwritten");
    // The system's reason read here, as a message: strerror may not be
    // called from the strike threads.
    quit("cannot open " + k, path + ": " + std::generic_category().message(err));
}

size_t of_space(const ofile &f)
{
    return of_win - f.fill;
}

unsigned char *of_room(ofile &f)
{
    return f.win.get() + f.fill;
}

bool of_add(ofile &f, size_t n)
{
    if (f.id < 0)
        return false;
    f.fill += n;
    // Whole windows go out and the rest moves to the front: 131000 bytes in use and 200 more make
    // 131200, so 131072 are written and 128 stay. fill ends below of_win, which leaves of_write
    // room for at least one byte each time round.
    while (f.fill >= of_win) {
        if (!put_all(f, f.win.get(), of_win, f.base))
            return false;
        f.base += of_win;
        f.fill -= of_win;
        std::memmove(f.win.get(), f.win.get() + of_win, f.fill);
    }
    return true;
}

bool of_write(ofile &f, const void *p, size_t n)
{
    const unsigned char *q = static_cast<const unsigned char *>(p);
    while (n > 0) {
        const size_t k = n < of_space(f) ? n : of_space(f);
        std::memcpy(of_room(f), q, k);
        if (!of_add(f, k))
            return false;
        q += k;
        n -= k;
    }
    return f.id >= 0;
}

bool of_skip(ofile &f, uint64_t off)
{
    const uint64_t at = f.base + f.fill;
    if (f.id < 0 || off < at)
        return false;
    if (off - f.base < of_win) {
        std::memset(of_room(f), 0, off - at);
        f.fill = off - f.base;
        return true;
    }
    // Beyond the window: what it holds goes out, and the gap stays a hole.
    if (f.fill && !put_all(f, f.win.get(), f.fill, f.base))
        return false;
    // With off = 300000, base becomes 262144 and fill 37856; those bytes are zeroed because the
    // window still holds old data.
    f.base = off / of_win * of_win;
    f.fill = off - f.base;
    std::memset(f.win.get(), 0, f.fill);
    return true;
}

bool of_flush(ofile &f)
{
    if (f.id < 0)
        return false;
    if (f.fill && !put_all(f, f.win.get(), f.fill, f.base))
        return false;
    f.base += f.fill;
    f.fill = 0;
    return true;
}

bool of_put(ofile &f, const void *p, size_t n, uint64_t off)
{
    return put_all(f, static_cast<const unsigned char *>(p), n, off);
}

bool of_commit(ofile &f)
{
    if (!of_flush(f)) {
        of_drop(f);
        return false;
    }
    // Only the id is cleared, so f.sink still serves the commit, and of_drop cannot abandon the
    // output afterwards.
    const int id = of_release(f);
    return f.sink->commit(id);
}

int of_release(ofile &f)
{
    const int id = f.id;
    f.id = -1;
    return id;
}

void of_drop(ofile &f)
{
    if (f.id >= 0)
        f.sink->abandon(f.id);
    f.id = -1;
}
