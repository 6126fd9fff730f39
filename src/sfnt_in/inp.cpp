/*
 * Serves bounded reads from memory or from a descriptor, whose own file position pread leaves
 * alone.
 */
#include "sfnt_in/inp.h"
#include <cerrno>
#include <cstring>
#include <unistd.h>

bool inp_read(const inp_file &f, uint64_t pos, size_t n, unsigned char *dst)
{
    if (f.mem) {
        // Subtracting after the first test avoids pos + n, which could wrap.
        if (pos > f.size || n > f.size - pos)
            return false;
        if (n)
            std::memcpy(dst, f.mem + pos, n);
        return true;
    }
    if (f.fd < 0 || pos > f.size || n > f.size - pos || pos > uint64_t(INT64_MAX))
        return false;
    while (n > 0) {
        const ssize_t r = pread(f.fd, dst, n, static_cast<off_t>(pos));
        if (r < 0 && errno == EINTR)
            continue;
        // A short read goes round again; 0 means the file ended early.
        if (r <= 0)
            return false;
        dst += r;
        pos += uint64_t(r);
        n -= size_t(r);
    }
    return true;
}
