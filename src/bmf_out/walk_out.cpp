#include "bmf_out/walk_out.h"
#include <algorithm>
#include <cstring>
#include "bmf_out/glyph.h"

img_budget whole_budget(rdr bdat)
{
    return img_budget{img_read_factor * bdat.n + img_read_slack, false};
}

bool take_ahead(img_budget &b, uint64_t used, bool spent)
{
    if (b.spent || spent || used > b.left)
        return false;
    b.left -= used;
    return true;
}

namespace {
// Makes the piece hold at least n of its strike's budget, taking a share
// at a time; false when the strike's budget has not that much left.
bool take_share(walk_out &o, uint64_t n)
{
    if (n <= o.held)
        return true;
    const uint64_t need = n - o.held;
    uint64_t left = o.shared->load(std::memory_order_relaxed), take;
    do {
        if (need > left)
            return false;
        take = std::min(std::max(need, budget_share), left);
    } while (!o.shared->compare_exchange_weak(left, left - take, std::memory_order_relaxed));
    o.held += take;
    return true;
}

// Where a piece's next record is built: room for the largest one.
unsigned char *room(piece_buf &p)
{
    if (p.room < p.len + bmf_rec_max) {
        const size_t n = std::max({p.len + bmf_rec_max, 2 * p.room, piece_bytes + bmf_rec_max});
        std::unique_ptr<unsigned char[]> b(new unsigned char[n]);
        if (p.len)
            std::memcpy(b.get(), p.bytes.get(), p.len);
        p.bytes = std::move(b);
        p.room = n;
    }
    return p.bytes.get() + p.len;
}
}

bool spend(walk_out &o, uint64_t n, logbuf &log)
{
    if (o.b.spent || o.halt)
        return false;
    if (n > o.b.left) {
        bits_warn(log, "images read too often, the rest passed over\n");
        o.b.spent = true;
        return false;
    }
    if (o.shared) {
        if (!take_share(o, n)) {
            o.halt = true;
            return false;
        }
        o.held -= n;
    }
    o.b.left -= n;
    o.used += n;
    return true;
}

void put_glyph(walk_out &o, uint16_t code, const glyph_pix &px, logbuf &log)
{
    if (!o.pc) {
        bmf_file &f = *o.file;
        if (put_slot(f, code, log))
            add_rec(f, make_glyph(px, o.recs ? rec_room(f) : nullptr, o.bdf, code));
        return;
    }
    // The piece's slots are taken when it is joined.
    piece_buf &p = *o.pc;
    if (p.len > piece_cap) {
        o.halt = true;
        return;
    }
    p.codes.push_back(code);
    p.len += size_t(make_glyph(px, o.recs ? room(p) : nullptr, o.bdf, code));
    p.ends.push_back(static_cast<uint32_t>(p.len));
}

void give_back(walk_out &o)
{
    if (o.shared)
        o.shared->fetch_add(o.held, std::memory_order_relaxed);
    o.held = 0;
}
