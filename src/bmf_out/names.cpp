#include "bmf_out/names.h"
#include <algorithm>
#include <string>
#include <cstring>
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include "sfnt_in/names.h"

namespace {
constexpr int name_max = 255;
}

// UTF-8 text up to a zero character, cut to name_max bytes without
// splitting a character.
static void put_cut(const std::string &u, char *dst)
{
    size_t k = std::min(u.find('\0'), u.size());
    if (k > size_t(name_max)) {
        // u[k] is the first byte left out: with a three-byte character at 254 to 256, k steps from
        // 255 to 254 and the whole character goes.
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
    const tbl_data name = load_whole(f, tag4("name"));
    const rdr t = name.r;
    nm = bmf_names{};
    char *const by_id[3] = {nm.copyright, nm.family, nm.style};
    name_view nt;
    if (!open_names(t, nt))
        return;
    // A name without any Macintosh record takes the first Windows Unicode
    // English one.
    bool mac[3] = {};
    rdr win[3] = {};
    bool have_win[3] = {};
    each_name(nt, [&](const name_rec &n) {
        if (n.nid <= 2 && (mac_roman_en(n) || (mac_japanese(n) && n.nid)))
            mac[n.nid] = true;
        if (n.nid <= 2 && win_en(n) && !have_win[n.nid])
            have_win[n.nid] = name_str(nt, n, win[n.nid]);
        if (mac_roman_en(n)) {
            if (n.nid <= 2)
                put_cut(mac_roman_text(name_head(nt, n, name_max)), by_id[n.nid]);
        } else if (mac_japanese(n)) {
            // Converted for every name id, as the state line below is logged even for strings that
            // are not kept.
            const std::string src = name_head(nt, n, name_max);
            char u8[name_max + 1];
            int32_t sl = static_cast<int32_t>(src.size());
            int32_t dl = name_max, state = 0;
            convert_to_utf8(B_SJIS_CONVERSION, src.data(), &sl, u8, &dl, &state, B_SUBSTITUTE);
            u8[dl] = 0;
            if (n.nid == 1 || n.nid == 2)
                std::memcpy(by_id[n.nid], u8, dl + 1);
            if (state != 0)
                lprintf(log, "textconv_err : stt=%x\n", static_cast<unsigned>(state));
        }
    });
    for (int n = 0; n < 3; n++)
        if (!mac[n] && have_win[n])
            win_str(win[n], by_id[n]);
}
