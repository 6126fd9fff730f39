// The memory sink: each output kept as bytes.
#include <glyphwain/convert.h>
#include <cstring>
#include <mutex>

namespace glyphwain {

// outs and committed run in parallel, indexed by id. Each output is a separate heap object, so its
// address holds while outs grows.
struct mem_sink::state {
    std::mutex mu;   // outs grows on whichever thread creates an output
    std::vector<std::unique_ptr<output>> outs;   // null once abandoned
    std::vector<bool> committed;
    std::vector<int> done;                       // committed, in order
};

mem_sink::mem_sink() : s_(new state) {}
mem_sink::~mem_sink() = default;

int mem_sink::create(const std::string &name, const char *mime)
{
    std::unique_ptr<output> o(new output{name, mime ? mime : "", {}});
    std::lock_guard<std::mutex> l(s_->mu);
    s_->outs.push_back(std::move(o));
    s_->committed.push_back(false);
    return static_cast<int>(s_->outs.size() - 1);
}

bool mem_sink::write_at(int id, const void *p, size_t n, uint64_t off)
{
    output *o;
    {
        std::lock_guard<std::mutex> l(s_->mu);
        if (id < 0 || size_t(id) >= s_->outs.size() || !s_->outs[size_t(id)] ||
            s_->committed[size_t(id)])
            return false;
        o = s_->outs[size_t(id)].get();   // this thread's alone until committed
    }
    std::vector<unsigned char> &b = o->bytes;
    // Checked by subtraction, so that off + n below cannot overflow.
    if (off > b.max_size() || n > b.max_size() - off)
        return false;
    // Writes may come in any order; a gap is filled with zeros. Four bytes at offset 10 of an
    // empty output make it 14 long.
    if (b.size() < off + n)
        b.resize(off + n);
    // memcpy may not be given a null pointer even for no bytes.
    if (n)
        std::memcpy(b.data() + off, p, n);
    return true;
}

bool mem_sink::commit(int id)
{
    std::lock_guard<std::mutex> l(s_->mu);
    if (id < 0 || size_t(id) >= s_->outs.size() || !s_->outs[size_t(id)] ||
        s_->committed[size_t(id)])
        return false;
    // From here write_at refuses the id, and a second commit cannot enter it in done twice.
    s_->committed[size_t(id)] = true;
    s_->done.push_back(id);
    return true;
}

void mem_sink::abandon(int id)
{
    std::lock_guard<std::mutex> l(s_->mu);
    // The slot stays as null, so other ids keep their meaning and finish passes over this one even
    // if it was committed.
    if (id >= 0 && size_t(id) < s_->outs.size())
        s_->outs[size_t(id)].reset();
}

bool mem_sink::finish(bool keep, std::string &)
{
    std::lock_guard<std::mutex> l(s_->mu);
    // Outputs are handed over in commit order, not creation order; those never committed are
    // dropped.
    if (keep)
        for (int id : s_->done)
            if (s_->outs[size_t(id)])
                outputs.push_back(std::move(*s_->outs[size_t(id)]));
    s_->done.clear();
    s_->outs.clear();
    s_->committed.clear();
    return true;
}

}
