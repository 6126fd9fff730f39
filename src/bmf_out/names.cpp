#include "bmf_out/names.h"
#include <algorithm>
#include <string>
#include <cstring>
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include "sfnt_in/name_rec.h"

namespace {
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

// UTF-8 text up to a zero character, cut to name_max bytes without
// splitting a character.
static void put_cut(const std::string &u, char *dst)
{
    size_t k = std::min(u.find('\0'), u.size());
    if (k > size_t(name_max)) {
        k = name_max;
        while (k > 0 && (static_cast<unsigned char>(u[k]) & 0xC0) == 0x80)
            k--;
    }
    std::memcpy(dst, u.data(), k);
    dst[k] = 0;
}

// A UTF-16BE string as UTF-8.
static void win_str(rdr s, char *dst)
{
    put_cut(utf16be_to_utf8(s.p, s.n), dst);
}

void get_names(const sfnt_font &f, bmf_names &nm, logbuf &log)
{
    const tbl_data name = load_whole(f, tag4("name"), "not found table[name]");
    const rdr t = name.r;
    nm = bmf_names{};
    char *const by_id[3] = {nm.copyright, nm.family, nm.style};
    uint16_t count, soff;
    if (!rd_u16(t, name_count, count) || !rd_u16(t, name_str_off, soff))
        return;
    // A name without any Macintosh record takes the first Windows Unicode
    // English one.
    bool mac[3] = {};
    rdr win[3] = {};
    bool have_win[3] = {};
    for (uint32_t i = 0; i < count; i++) {
        name_rec n;
        if (!rd_name_rec(t, i, n))
            break;   // records beyond the table are not read
        const uint64_t pos = uint64_t(soff) + n.off;
        if (n.nid <= 2 && n.pid == 1 && ((n.eid == 0 && n.lid == 0) || (n.eid == 1 && n.lid == 11 && n.nid)))
            mac[n.nid] = true;
        if (n.nid <= 2 && n.pid == 3 && n.eid == 1 && n.lid == 0x409 && !have_win[n.nid])
            have_win[n.nid] = rd_sub(t, pos, n.len, win[n.nid]);
        if (n.pid == 1 && n.eid == 0 && n.lid == 0) {
            if (n.nid <= 2) {
                char src[name_max + 1];
                copy_str(t, pos, n.len, src);
                put_cut(mac_roman_text(src), by_id[n.nid]);
            }
        } else if (n.pid == 1 && n.eid == 1 && n.lid == 11) {
            char src[name_max + 1], u8[name_max + 1];
            copy_str(t, pos, n.len, src);
            int32_t sl = static_cast<int32_t>(std::strlen(src));
            int32_t dl = name_max, state = 0;
            convert_to_utf8(B_SJIS_CONVERSION, src, &sl, u8, &dl, &state, B_SUBSTITUTE);
            u8[dl] = 0;
            if (n.nid == 1 || n.nid == 2)
                std::memcpy(by_id[n.nid], u8, dl + 1);
            if (state != 0)
                lprintf(log, "textconv_err : stt=%x\n", static_cast<unsigned>(state));
        }
    }
    for (int n = 0; n < 3; n++)
        if (!mac[n] && have_win[n])
            win_str(win[n], by_id[n]);
}
