#include "platform/outfile.h"
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The mode a plain fopen(path, "wb") would give, so the final file looks
// exactly as if it had been created under its own name.
static mode_t new_file_mode()
{
    mode_t m = umask(0);
    umask(m);
    return 0666 & ~m;
}

bool of_open(ofile &f, const std::string &path)
{
    of_drop(f);
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    f.tmp = name.data();
    f.path = path;
    if (fchmod(fd, new_file_mode()) != 0 || !(f.fp = fdopen(fd, "wb"))) {
        close(fd);
        unlink(f.tmp.c_str());
        f.tmp.clear();
        return false;
    }
    return true;
}

bool of_write(ofile &f, const void *p, size_t n)
{
    return n == 0 || (f.fp && std::fwrite(p, 1, n, f.fp) == n);
}

bool of_seek(ofile &f, uint64_t off)
{
    return f.fp && off <= INT64_MAX && fseeko(f.fp, static_cast<off_t>(off), SEEK_SET) == 0;
}

bool of_commit(ofile &f)
{
    if (!f.fp)
        return false;
    bool ok = std::fflush(f.fp) == 0 && !std::ferror(f.fp);
    ok = std::fclose(f.fp) == 0 && ok;
    f.fp = nullptr;
    if (ok && std::rename(f.tmp.c_str(), f.path.c_str()) == 0) {
        f.tmp.clear();
        return true;
    }
    unlink(f.tmp.c_str());
    f.tmp.clear();
    return false;
}

void of_drop(ofile &f)
{
    if (f.fp)
        std::fclose(f.fp);
    f.fp = nullptr;
    if (!f.tmp.empty())
        unlink(f.tmp.c_str());
    f.tmp.clear();
}
