/*
 * Parses a FOND's header and its table of members, and derives a script from a family id. An
 * oversized entry count is cut to what the bytes hold, so a damaged table still yields its leading
 * members.
 */
#include "classic/fond.h"

bool fond_read(rdr res, fond &f, logbuf &log)
{
    f = fond{};
    uint16_t flags, fam, first, last, n1;
    if (!rd_u16(res, fond_flags, flags) || !rd_u16(res, fond_fam_id, fam) ||
        !rd_u16(res, fond_first, first) || !rd_u16(res, fond_last, last) ||
        !rd_u16(res, fond_hdr_len, n1)) {
        bits_warn(log, "FOND of %zu bytes, too short for its header\n", res.n);
        return false;
    }
    f.flags = flags;
    f.fam_id = static_cast<int16_t>(fam);
    f.first = static_cast<int16_t>(first);
    f.last = static_cast<int16_t>(last);

    // The count is stored less one; 0xFFFF (-1) is an empty table.
    const uint32_t want = (uint32_t(n1) + 1) & 0xFFFF;
    const uint64_t ents_at = fond_hdr_len + 2;
    // The header check above also read the count word just before ents_at, so this subtraction
    // cannot wrap. The division drops a partial entry: 75 bytes leave 21 after offset 54, which is
    // 3 entries.
    const uint64_t fit = (res.n - ents_at) / fond_ent_len;
    uint32_t n = want;
    if (n > fit) {
        bits_warn(log, "FOND %d lists %u fonts, only %u fit in its %zu bytes\n",
                f.fam_id, want, unsigned(fit), res.n);
        n = uint32_t(fit);
    }
    f.ents.reserve(n);
    for (uint32_t i = 0; i < n; i++) {
        const uint64_t at = ents_at + uint64_t(i) * fond_ent_len;
        fond_ent e;
        uint16_t id;
        if (!rd_u16(res, at, e.size) || !rd_u16(res, at + 2, e.style) || !rd_u16(res, at + 4, id))
            break; // cannot happen: the count was cut to what fits
        e.id = static_cast<int16_t>(id);
        f.ents.push_back(e);
    }
    return true;
}

int fam_script(int16_t fam_id)
{
    constexpr int roman_end = 16384, per_script = 512;
    // Negative ids end here too.
    if (fam_id < roman_end)
        return 0;
    // Id 17408 is 1024 past the Roman range, two full blocks of 512, so it gives script 3.
    return 1 + (fam_id - roman_end) / per_script; // at most 32 for id 32767
}
