/*
 * Extends a name table with Windows Unicode records converted from its Macintosh ones. One pass
 * gathers the records, a second picks and converts one text per name ID, and the table is then
 * rebuilt as header, sorted records and string storage. An empty result, returned from several
 * places, tells the caller to copy the table unchanged.
 */
#include "ttf_out/name_win.h"
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include "platform/byteord.h"
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include "platform/utf8.h"
#include "sfnt_in/names.h"

namespace {
constexpr uint16_t win_pid = 3, win_eid = 1, win_en_us = 0x409;

// Codes past the BMP become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits
// 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
void put_u16(std::u16string &w, uint32_t cp)
{
    if (cp < 0x10000) {
        w.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    w.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    w.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// The record's text as UTF-16; false when a byte does not convert, since no
// name is made up.
bool to_utf16(rdr s, bool japanese, std::u16string &w)
{
    w.clear();
    if (!japanese) {
        for (size_t i = 0; i < s.n; i++)
            put_u16(w, mac_roman_uni(s.p[i]));
        return true;
    }
    // Shift-JIS takes at most three UTF-8 bytes a byte.
    std::string u8(3 * s.n + 1, '\0');
    int32_t sl = static_cast<int32_t>(s.n), dl = static_cast<int32_t>(u8.size()), state = 0;
    convert_to_utf8(B_SJIS_CONVERSION, reinterpret_cast<const char *>(s.p), &sl, u8.data(), &dl,
                    &state, B_SUBSTITUTE);
    u8.resize(size_t(dl));
    std::vector<uint32_t> cps;
    // Refuses a text that ends inside a two-byte character, one not read to its end, and one
    // holding the converter's substitute character.
    if (state != 0 || size_t(sl) != s.n || u8.find(B_SUBSTITUTE) != std::string::npos ||
        !utf8_codes(u8, cps))
        return false;
    for (uint32_t c : cps)
        put_u16(w, c);
    return true;
}
}

std::vector<unsigned char> add_win_names(rdr t)
{
    uint16_t format = 0;
    name_view nt;
    if (!rd_u16(t, 0, format) || format != 0 || !open_names(t, nt) || nt.soff > t.n)
        return {};
    std::vector<name_rec> recs;
    bool windows = false;
    each_name(nt, [&](const name_rec &n) {
        recs.push_back(n);
        windows = windows || n.pid == win_pid;
    });
    if (windows || recs.size() != nt.count)
        return {};

    // One Windows record per name ID: Roman text first, Japanese failing it.
    std::map<uint16_t, std::u16string> win;
    std::map<uint16_t, bool> from_roman;
    for (const name_rec &n : recs) {
        const bool roman = mac_roman_en(n), japanese = n.pid == 1 && n.eid == 1;
        rdr s;
        std::u16string w;
        // A Roman text replaces a Japanese one for the same ID; otherwise the first that converts
        // stays. The last test keeps the byte length within the record's 16 bits, so at most
        // 32,767 units.
        if (!(roman || japanese) || (win.count(n.nid) && (from_roman[n.nid] || !roman)) ||
            !name_str(nt, n, s) || !to_utf16(s, japanese, w) || 2 * w.size() > 0xFFFF)
            continue;
        win[n.nid] = w;
        from_roman[n.nid] = roman;
    }
    if (win.empty())
        return {};

    // The strings stay where they were, the new ones after them.
    rdr old;
    // Existing records hold offsets from the start of this storage, so copying it whole and in
    // front keeps them valid.
    rd_from(t, nt.soff, old);
    std::vector<unsigned char> strs(old.p, old.p + old.n);
    for (const auto &[nid, w] : win) {
        if (strs.size() > 0xFFFF)
            break;   // past what a record's offset reaches
        // With 100 bytes stored, a name of five units gets length 10 and offset 100, and the next
        // one offset 110.
        recs.push_back(name_rec{win_pid, win_eid, win_en_us, nid,
                                static_cast<uint16_t>(2 * w.size()),
                                static_cast<uint16_t>(strs.size())});
        for (char16_t c : w) {
            strs.push_back(static_cast<unsigned char>(c >> 8));
            strs.push_back(static_cast<unsigned char>(c));
        }
    }
    if (6 + 12 * recs.size() > 0xFFFF)
        return {};   // the records would pass the 16-bit string offset
    // The name table's records must be in this order; a stable sort leaves records with equal keys
    // as they came.
    std::stable_sort(recs.begin(), recs.end(), [](const name_rec &a, const name_rec &b) {
        return std::tie(a.pid, a.eid, a.lid, a.nid) < std::tie(b.pid, b.eid, b.lid, b.nid);
    });
    std::vector<unsigned char> out = name_hdr(static_cast<uint16_t>(recs.size()));
    for (uint32_t i = 0; i < recs.size(); i++)
        put_name_rec(out, i, recs[i]);
    out.insert(out.end(), strs.begin(), strs.end());
    return out;
}
