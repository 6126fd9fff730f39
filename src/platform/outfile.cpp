#include "platform/outfile.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

void of_mem_free::operator()(unsigned char *p) const
{
    std::free(p);
}

// The mode a plain fopen(path, "wb") would give, so the final file looks
// exactly as if it had been created under its own name. The umask can only
// be read by setting it, for the whole process: it is read once, as strike
// files are opened on several threads.
static mode_t new_file_mode()
{
    static const mode_t mode = [] {
        const mode_t m = umask(0);
        umask(m);
        return 0666 & ~m;
    }();
    return mode;
}

static bool put_all(int fd, const unsigned char *p, size_t n, uint64_t off)
{
    if (off > uint64_t(INT64_MAX) - n)
        return false;
    while (n > 0) {
        const ssize_t w = pwrite(fd, p, n, static_cast<off_t>(off));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
        off += uint64_t(w);
    }
    return true;
}

bool of_open(ofile &f, const std::string &path)
{
    of_drop(f);
    if (!f.win) {
        void *m = nullptr;
        if (const int e = posix_memalign(&m, 4096, of_win + of_slack)) {
            errno = e;
            return false;
        }
        f.win.reset(static_cast<unsigned char *>(m));
    }
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    if (fchmod(fd, new_file_mode()) != 0) {
        const int e = errno;
        close(fd);
        unlink(name.data());
        errno = e;
        return false;
    }
    f.fd = fd;
    f.tmp = name.data();
    f.path = path;
    f.base = 0;
    f.fill = 0;
    return true;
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
    if (f.fd < 0)
        return false;
    f.fill += n;
    while (f.fill >= of_win) {
        if (!put_all(f.fd, f.win.get(), of_win, f.base))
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
    return f.fd >= 0;
}

bool of_skip(ofile &f, uint64_t off)
{
    const uint64_t at = f.base + f.fill;
    if (f.fd < 0 || off < at)
        return false;
    if (off - f.base < of_win) {
        std::memset(of_room(f), 0, off - at);
        f.fill = off - f.base;
        return true;
    }
    // Beyond the window: what it holds goes out, and the gap stays a hole.
    if (f.fill && !put_all(f.fd, f.win.get(), f.fill, f.base))
        return false;
    f.base = off / of_win * of_win;
    f.fill = off - f.base;
    std::memset(f.win.get(), 0, f.fill);
    return true;
}

bool of_flush(ofile &f)
{
    if (f.fd < 0)
        return false;
    if (f.fill && !put_all(f.fd, f.win.get(), f.fill, f.base))
        return false;
    f.base += f.fill;
    f.fill = 0;
    return true;
}

bool of_put(ofile &f, const void *p, size_t n, uint64_t off)
{
    return f.fd >= 0 && put_all(f.fd, static_cast<const unsigned char *>(p), n, off);
}

bool of_finish(ofile &f)
{
    if (f.fd < 0)
        return false;
    const bool ok = close(f.fd) == 0;
    f.fd = -1;
    if (!ok)
        of_unlink(f.tmp);
    return ok;
}

bool of_rename(std::string &tmp, const std::string &path)
{
    if (!tmp.empty() && std::rename(tmp.c_str(), path.c_str()) == 0) {
        tmp.clear();
        return true;
    }
    of_unlink(tmp);
    return false;
}

bool of_commit(ofile &f)
{
    if (!of_flush(f)) {
        of_drop(f);
        return false;
    }
    return of_finish(f) && of_rename(f.tmp, f.path);
}

void of_unlink(std::string &tmp)
{
    if (!tmp.empty())
        unlink(tmp.c_str());
    tmp.clear();
}

void of_drop(ofile &f)
{
    if (f.fd >= 0)
        close(f.fd);
    f.fd = -1;
    of_unlink(f.tmp);
}
