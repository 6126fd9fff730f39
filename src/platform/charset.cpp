/*
 * Finds a script's table by linear search and decodes its one- and two-byte codes through it.
 */
#include "platform/charset.h"

namespace {
constexpr uint16_t cs_none = 0xFFFF;
}

const cs_table *cs_of(int enc)
{
    for (const cs_table &t : cs_tables)
        if (t.enc == enc)
            return &t;
    return nullptr;
}

int32_t cs_uni(const cs_table &t, uint32_t code)
{
    uint16_t u = cs_none;
    if (code <= 0xFF) {
        u = t.one[code];
    } else if (code <= 0xFFFF && t.row) {
        const unsigned r = t.row[code >> 8], tr = code & 0xFF;
        // Rows count from 1, so r - 1 rows of trail_hi - trail_lo + 1 characters come before.
        if (r != 0 && tr >= t.trail_lo && tr <= t.trail_hi)
            u = t.two[(r - 1) * (t.trail_hi - t.trail_lo + 1u) + (tr - t.trail_lo)];
    }
    return u == cs_none ? -1 : int32_t(u);
}
