#include "bmf_out/names.h"
#include <cstring>
#include "platform/textconv.h"

namespace {
// Name record fields.
constexpr int nr_len = 12, nr_pid = 0, nr_eid = 2, nr_lid = 4, nr_nid = 6, nr_slen = 8,
              nr_soff = 10;
constexpr int name_max = 255;
}

// Copies at most name_max bytes of a string, stopping before a zero byte
// and at the end of the table.
static void copy_str(rdr t, uint64_t pos, uint16_t len, char *dst)
{
    int k = 0;
    uint8_t b;
    while (k < len && k < name_max && rd_u8(t, pos + k, b) && b != 0)
        dst[k++] = static_cast<char>(b);
    dst[k] = 0;
}

void get_names(const sfnt_font &f, tbl_store &s, bmf_names &nm, logbuf &log)
{
    rdr t = load_whole(f, s, tag4("name"), "not found table[name]");
    nm = bmf_names{};
    char *const by_id[3] = {nm.copyright, nm.family, nm.style};
    uint16_t count, soff;
    if (!rd_u16(t, 2, count) || !rd_u16(t, 4, soff))
        return;
    for (uint32_t i = 0; i < count; i++) {
        const uint64_t r = 6 + uint64_t(nr_len) * i;
        uint16_t pid, eid, lid, nid, len, off;
        if (!rd_u16(t, r + nr_pid, pid) || !rd_u16(t, r + nr_eid, eid) ||
            !rd_u16(t, r + nr_lid, lid) || !rd_u16(t, r + nr_nid, nid) ||
            !rd_u16(t, r + nr_slen, len) || !rd_u16(t, r + nr_soff, off))
            break;   // records beyond the table are not read
        const uint64_t pos = uint64_t(soff) + off;
        if (pid == 1 && eid == 0 && lid == 0) {
            if (nid <= 2)
                copy_str(t, pos, len, by_id[nid]);
        } else if (pid == 1 && eid == 1 && lid == 11) {
            char src[name_max + 1], u8[name_max + 1];
            copy_str(t, pos, len, src);
            int32_t sl = static_cast<int32_t>(std::strlen(src));
            int32_t dl = name_max, state = 0;
            convert_to_utf8(B_SJIS_CONVERSION, src, &sl, u8, &dl, &state, B_SUBSTITUTE);
            u8[dl] = 0;
            if (nid == 1 || nid == 2)
                std::memcpy(by_id[nid], u8, dl + 1);
            if (state != 0)
                lprintf(log, "textconv_err : stt=%x\n", static_cast<unsigned>(state));
        }
    }
}
