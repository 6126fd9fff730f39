// The file sink: outputs under temporary names, renamed into place when
// the run completes.
#include <glyphwain/convert.h>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "platform/fd.h"
#include "platform/ftype.h"
#include "sink/tmp_name.h"
#include "sink/tmp_reg.h"

namespace glyphwain {

namespace {
// The mode a plain fopen(path, "wb") would give, so the final file looks
// exactly as if it had been created under its own name. The umask can only
// be read by setting it, for the whole process: it is read once, as strike
// files are opened on several threads.
mode_t new_file_mode()
{
    static const mode_t mode = [] {
        const mode_t m = umask(0);
        umask(m);
        return 0666 & ~m;
    }();
    return mode;
}

// An output is open while fd is set, committed once fd is closed with tmp still named, and settled
// when tmp is empty and slot is -1.
struct file_out {
    unique_fd fd;
    std::string tmp, path;
    const char *mime = nullptr;
    int slot = -1;           // in the signal handler's list
    bool committed = false;
};

// May be called again on the same output: an empty tmp skips the unlink and slot -1 drops nothing.
// The slot goes last, so that a signal arriving before the unlink still finds the path.
void remove_tmp(file_out &o)
{
    o.fd.reset();
    if (!o.tmp.empty())
        unlink(o.tmp.c_str());
    o.tmp.clear();
    tmp_reg_drop(o.slot);
    o.slot = -1;
}
}

struct file_sink::state {
    std::mutex mu;   // outs grows on whichever thread creates an output
    std::vector<file_out> outs;
    std::vector<std::pair<dev_t, ino_t>> guarded;
    std::vector<int> done;   // committed, in order
};

file_sink::file_sink() : s_(new state) {}

file_sink::~file_sink()
{
    std::string failed;
    finish(false, failed);
}

void file_sink::guard(int fd)
{
    // Device and inode identify the file itself, so an input reached through a link or another
    // spelling of its path still matches in create.
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0)
        s_->guarded.emplace_back(st.st_dev, st.st_ino);
}

void file_sink::guard(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        s_->guarded.emplace_back(st.st_dev, st.st_ino);
}

int file_sink::create(const std::string &name, const char *mime)
{
    struct stat st;
    if (stat(name.c_str(), &st) == 0)
        for (const auto &g : s_->guarded)
            if (g.first == st.st_dev && g.second == st.st_ino)
                return sink_is_input;
    file_out o;
    // mkstemp fills in the X's in place. The temporary file lies in the directory of the final
    // name, as rename cannot move a file between file systems.
    std::string tmp = name + tmp_suffix;
    o.fd = unique_fd(mkstemp(tmp.data()));
    if (!o.fd)
        return -1;
    o.tmp = tmp;
    o.path = name;
    o.mime = mime;
    o.slot = tmp_reg_add(tmp.c_str());
    if (o.slot < 0 || fchmod(o.fd.get(), new_file_mode()) != 0) {
        // Saved first, because the close and unlink in remove_tmp may change errno. Getting no
        // slot is reported as EMFILE.
        const int e = o.slot < 0 ? EMFILE : errno;
        remove_tmp(o);
        errno = e;
        return -1;
    }
    std::lock_guard<std::mutex> l(s_->mu);
    s_->outs.push_back(std::move(o));
    // The id is an index into outs, so abandoned outputs keep their entry; ids end with finish,
    // which clears the list.
    return static_cast<int>(s_->outs.size() - 1);
}

bool file_sink::write_at(int id, const void *p, size_t n, uint64_t off)
{
    int fd;
    {
        std::lock_guard<std::mutex> l(s_->mu);
        if (id < 0 || size_t(id) >= s_->outs.size())
            return false;
        // Only the descriptor is taken under the lock: another thread's create may move the
        // elements of outs. The write itself runs unlocked, so an output must not be committed or
        // abandoned while it is being written.
        fd = s_->outs[size_t(id)].fd.get();
    }
    if (fd < 0 || off > uint64_t(INT64_MAX) - n)
        return false;
    const unsigned char *q = static_cast<const unsigned char *>(p);
    while (n > 0) {
        const ssize_t w = pwrite(fd, q, n, static_cast<off_t>(off));
        if (w < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop might never end. A short write goes on: 10 of 30
        // bytes leaves 20 to write at off + 10.
        if (w <= 0)
            return false;
        q += w;
        n -= size_t(w);
        off += uint64_t(w);
    }
    return true;
}

bool file_sink::commit(int id)
{
    std::lock_guard<std::mutex> l(s_->mu);
    if (id < 0 || size_t(id) >= s_->outs.size())
        return false;
    file_out &o = s_->outs[size_t(id)];
    if (!o.fd || o.committed)
        return false;
    // Closing here frees the descriptor long before finish, and lets a failed close fail the
    // commit while the final name is still untouched.
    if (!o.fd.reset()) {
        remove_tmp(o);
        return false;
    }
    o.committed = true;
    s_->done.push_back(id);
    return true;
}

void file_sink::abandon(int id)
{
    std::lock_guard<std::mutex> l(s_->mu);
    if (id >= 0 && size_t(id) < s_->outs.size())
        remove_tmp(s_->outs[size_t(id)]);
}

bool file_sink::finish(bool keep, std::string &failed)
{
    std::lock_guard<std::mutex> l(s_->mu);
    bool ok = true;
    for (int id : s_->done) {
        file_out &o = s_->outs[size_t(id)];
        // After one failed rename the remaining outputs are removed, but those already renamed
        // stay: if the second of three fails, only the first is in place. An empty tmp is an
        // output abandoned after its commit.
        if (!keep || !ok || o.tmp.empty()) {
            remove_tmp(o);
            continue;
        }
        if (std::rename(o.tmp.c_str(), o.path.c_str()) != 0) {
            failed = o.path;
            ok = false;
            remove_tmp(o);
            continue;
        }
        o.tmp.clear();
        tmp_reg_drop(o.slot);
        o.slot = -1;
        set_ftype(o.path.c_str(), o.mime);
    }
    // Catches the outputs never committed; for renamed ones tmp is already empty, so nothing is
    // unlinked.
    for (file_out &o : s_->outs)
        remove_tmp(o);
    s_->outs.clear();
    s_->done.clear();
    return ok;
}

}
