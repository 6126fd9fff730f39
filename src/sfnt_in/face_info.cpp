/*
 * Reads what describes a face straight from its tables: names, glyph count and strike sizes.
 * read_face_info clears the result, then read_names and read_sizes each fill their part, or return
 * early and leave it empty when their table cannot be loaded. bitmap_tags and glyph_count answer
 * single questions about a face and keep no state.
 */
#include "sfnt_in/face_info.h"
#include "platform/mac_roman.h"
#include "platform/textconv.h"
#include "sfnt_in/names.h"
#include "sfnt_in/sbit_rec.h"

namespace {
constexpr uint32_t name_read_max = 1 << 20;   // far above any real name table
constexpr uint32_t sizes_listed_max = 256;

void read_names(const sfnt_font &f, face_info &fi)
{
    std::vector<unsigned char> v;
    if (!load_part(f, tag4("name"), name_read_max, v))
        return;
    name_view nt;
    if (!open_names(rdr{v.data(), v.size()}, nt))
        return;
    // Indexed by name ID; a null entry marks an ID that is not wanted.
    std::string *by_id[7] = {nullptr, &fi.family, &fi.style, nullptr, &fi.full, nullptr, &fi.ps};
    // Each name is converted once: the last Macintosh Roman record, else the
    // first Windows English one of a character or more. Converting every
    // record would cost records times the table.
    rdr mac[7] = {}, win[7] = {};
    // A flag apart from the length, so an empty Macintosh record still counts and keeps the
    // Windows name out.
    bool have_mac[7] = {};
    each_name(nt, [&](const name_rec &n) {
        rdr s;
        if (n.nid > 6 || !by_id[n.nid] || !name_str(nt, n, s))
            return;
        if (mac_roman_en(n)) {
            // Only a view into v is kept, so v must outlive the conversions below.
            mac[n.nid] = s;
            have_mac[n.nid] = true;
        } else if (win_en(n) && win[n.nid].n < 2) {
            win[n.nid] = s;
        }
    });
    for (int k = 0; k < 7; k++) {
        if (!by_id[k])
            continue;
        if (have_mac[k])
            *by_id[k] = mac_roman_utf8(std::string(reinterpret_cast<const char *>(mac[k].p),
                                                   mac[k].n));
        else if (win[k].n >= 2)
            *by_id[k] = utf16be_to_utf8(win[k].p, win[k].n);
    }
}

void read_sizes(const sfnt_font &f, uint32_t loc, face_info &fi)
{
    std::vector<unsigned char> v;
    if (!load_part(f, loc, bloc_head::len + bst::len * sizes_listed_max, v))
        return;
    const rdr t{v.data(), v.size()};
    uint32_t ns = 0;
    rd_u32(t, bloc_head::num_sizes, ns);
    // Ends at the table's own count, at 256 or at the first unreadable record, so a false count
    // cannot make the loop long.
    for (uint32_t i = 0; i < ns && i < sizes_listed_max; i++) {
        uint8_t ppem;
        if (!rd_u8(t, bloc_head::len + uint64_t(bst::len) * i + bst::ppem_y, ppem))
            break;
        fi.sizes.push_back(ppem);
    }
}
}

void bitmap_tags(const sfnt_font &f, uint32_t &dat, uint32_t &loc)
{
    // One Apple table is enough to choose the Apple pair, even beside both EBDT and EBLC. A face
    // with EBLC alone gets EBDT and EBLC; one with none of the four gets bdat and bloc.
    const bool apple = search_tbl(f, tag4("bdat")) || search_tbl(f, tag4("bloc")) ||
                       !(search_tbl(f, tag4("EBDT")) || search_tbl(f, tag4("EBLC")));
    dat = apple ? tag4("bdat") : tag4("EBDT");
    loc = apple ? tag4("bloc") : tag4("EBLC");
}

uint32_t glyph_count(const sfnt_font &f)
{
    constexpr int maxp_num_glyphs = 4;
    std::vector<unsigned char> m;
    uint16_t n;
    if (load_part(f, tag4("maxp"), maxp_num_glyphs + 2, m) &&
        rd_u16(rdr{m.data(), m.size()}, maxp_num_glyphs, n))
        return n;
    // One more than 0xFFFF, the highest 16-bit glyph ID.
    return 0x10000;
}

void read_face_info(const sfnt_font &f, uint32_t loc, face_info &fi)
{
    // Sizes are appended, so a reused fi would otherwise keep those of the face before.
    fi = face_info{};
    read_names(f, fi);
    std::vector<unsigned char> m;
    uint16_t n;
    if (load_part(f, tag4("maxp"), 6, m) && rd_u16(rdr{m.data(), m.size()}, 4, n))
        fi.glyphs = n;
    read_sizes(f, loc, fi);
}
