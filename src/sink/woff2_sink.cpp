/*
 * Forwards outputs to the sink behind it while keeping a copy in memory of those created with the
 * .ttf mime type. The copy is entered at create, filled by write_at after the forwarded write
 * succeeds, and taken out at commit, where it is compressed and written as a second output. Ids
 * are those of the sink behind, so an id missing from ttfs is simply passed on.
 */
#include "sink/woff2_sink.h"
#include <cstring>
#include "base/quit.h"
#include "platform/outfile.h"
#include "sink/woff2_out.h"
#include "ttf_out/tbl_write.h"

std::string woff2_path(const std::string &ttf)
{
    const size_t n = ttf.size();
    const bool ends = n >= 4 && ttf.compare(n - 4, 4, ".ttf") == 0;
    return (ends ? ttf.substr(0, n - 4) : ttf) + ".woff2";
}

int woff2_sink::create(const std::string &name, const char *mime)
{
    const int id = to.create(name, mime);
    if (id >= 0 && mime && std::strcmp(mime, ttf_mime) == 0) {
        std::lock_guard<std::mutex> l(mu);
        ttfs[id] = ttf{name, {}};
    }
    return id;
}

bool woff2_sink::write_at(int id, const void *p, size_t n, uint64_t off)
{
    if (!to.write_at(id, p, n, off))
        return false;
    std::vector<unsigned char> *b;
    {
        std::lock_guard<std::mutex> l(mu);
        const auto it = ttfs.find(id);
        if (it == ttfs.end())
            return true;
        // The pointer outlives the lock because map elements stay put when other ids are added or
        // erased.
        b = &it->second.bytes;   // written by one thread until its commit
    }
    const unsigned char *q = static_cast<const unsigned char *>(p);
    if (off > b->max_size() || n > b->max_size() - off)
        return false;
    // The writers append, but for the directory and head's adjustment,
    // written over what is there: appending copies the bytes once.
    if (off > b->size())
        b->resize(off);
    // The part inside the present bytes is overwritten and the rest appended: with 100 bytes held,
    // 20 at offset 90 replace 10 and add 10.
    const size_t over = std::min<size_t>(n, b->size() - off);
    if (over)
        std::memcpy(b->data() + off, q, over);
    b->insert(b->end(), q + over, q + n);
    return true;
}

bool woff2_sink::commit(int id)
{
    ttf t;
    {
        std::lock_guard<std::mutex> l(mu);
        const auto it = ttfs.find(id);
        if (it == ttfs.end())
            return to.commit(id);
        t = std::move(it->second);
        ttfs.erase(it);
    }
    // Compressed before the .ttf is committed, so that a refusal can still abandon it.
    woff2_file w;
    if (!woff2_of(t.bytes.data(), t.bytes.size(), w)) {
        to.abandon(id);
        quit(woff2_refused_err, t.path + ": the woff2 library refused the font");
    }
    t.bytes = {};
    if (!to.commit(id))
        return false;
    const std::string path = woff2_path(t.path);
    // Created on the sink behind, so the .woff2 itself is never collected in ttfs.
    const int wid = to.create(path, woff2_mime);
    if (wid < 0)
        quit_open(wid, "woff2", path);
    if (!to.write_at(wid, w.bytes.get(), w.size, 0) || !to.commit(wid)) {
        to.abandon(wid);
        quit(woff2_write_err);
    }
    return true;
}

void woff2_sink::abandon(int id)
{
    {
        std::lock_guard<std::mutex> l(mu);
        ttfs.erase(id);
    }
    to.abandon(id);
}

bool woff2_sink::finish(bool keep, std::string &failed)
{
    return to.finish(keep, failed);
}
