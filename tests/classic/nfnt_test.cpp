/*
 * Checks how nfnt_read, nfnt_glyphs, nfnt_rec and nfnt_image take a packed bitmap font apart. A
 * test draws a small font as rows of text, has make_nfnt pack it, in some cases damages the
 * drawing or the bytes, and hands the result to read(). That helper runs nfnt_read, then
 * nfnt_glyphs only if the font was accepted, and gathers the warnings of both in one log. Glyph
 * fields, log text and finished records are then compared with values worked out by hand or with
 * what bmp2bmf makes of the same drawing.
 */
#include "bmf_out/bmp2bmf.h"
#include "classic/classic_kit.h"
#include "classic/nfnt.h"
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace
{
// A, C and D present, B absent, C blank and zero columns wide.
nf_font abcd()
{
    // The drawn widths 3, 0, 2 and 4 add up to 9 columns, so a row fits one 16-bit word. The
    // location table comes out as 0, 3, 3, 3, 5, 9: B and C begin and end at column 3, and the
    // missing glyph takes columns 5 to 8. Many expected numbers below follow from this layout, so
    // a changed width here moves them.
    nf_font f;
    f.first = 'A';
    f.last = 'D';
    // Added to a character's offset to give its left bearing: A gets 0 - 1 = -1, D gets 1 - 1 = 0.
    f.kern_max = -1;
    f.ascent = 3;
    f.descent = 1;
    f.leading = 2;
    // The two numbers after the rows are the offset, before kern_max is added, and the advance in
    // whole pixels. The advance is independent of the drawn width: A is 3 columns wide and
    // advances 4.
    f.chars = {
        {'A', {".#.", "#.#", "###", "..."}, 0, 4},
        {'C', {"", "", "", ""}, 0, 2},
        {'D', {"##", "..", "##", ".#"}, 1, 3},
    };
    f.missing = {0, {"####", "#..#", "#..#", "####"}, 0, 5};
    return f;
}

// The parts stay together because f cannot stand alone. The shared_ptr keeps the bytes at one
// address while the struct is copied or returned, so the views hold as long as one copy lives.
struct read_out {
    std::shared_ptr<bytes> data; // what the views of f point into
    bool ok = false;
    nfnt f;
    std::vector<nfnt_glyph> glyphs;
    std::string log;
};

// glyphs stays empty for a refused font. log has the text of nfnt_read followed by that of
// nfnt_glyphs, so an empty log means that neither warned. The default id is the 7 in the expected
// "font 7" messages.
read_out read(const bytes &b, int id = 7)
{
    read_out r;
    // The argument may be a temporary, as in read(make_nfnt(src)), so the views have to be taken
    // from this copy and not from b.
    r.data = std::make_shared<bytes>(b);
    logbuf log;
    r.ok = nfnt_read(view(*r.data), id, r.f, log);
    if (r.ok)
        r.glyphs = nfnt_glyphs(r.f, log);
    r.log = log.text;
    return r;
}

// Joins the codes in the order the glyphs came, so comparing with "ACD" checks order and
// duplicates as well as presence.
std::string codes(const std::vector<nfnt_glyph> &g)
{
    std::string s;
    for (const nfnt_glyph &x : g)
        s += char(x.code);
    return s;
}

// Stores v high byte first, as the font's fields are. Both bytes must exist already, since the
// vector is not grown.
void put16(bytes &b, size_t off, uint16_t v)
{
    b[off] = uint8_t(v >> 8);
    b[off + 1] = uint8_t(v);
}

// Where the tables of a packed font lie.
size_t loc_at(const bytes &b)
{
    // The location table follows the strike directly: for abcd() it lies at 26 + 4 * 1 * 2 = 34.
    // The offset is worked out from the header as it stands, so an edit of the row count or the
    // row words moves it.
    return nf_strike + size_t(at16(b, nf_frect_h)) * at16(b, nf_row_words) * 2;
}
// The field counts words from its own position, so for abcd() this is 16 + 2 * 15 = 46. It is the
// low word alone: with a positive nDescent the table lies further on and this offset does not find
// it.
size_t ow_at(const bytes &b)
{
    return nf_owt_loc + 2 * size_t(at16(b, nf_owt_loc));
}
// One entry for each code from first to last, one for the missing glyph and one end entry: 68 - 65
// + 3 = 6 for A to D. The location table and the offset/width table both have this many.
size_t count_of(const bytes &b)
{
    return size_t(at16(b, nf_last) - at16(b, nf_first) + 3);
}

// The buffer takes the largest record, a 24-byte header and 255 rows of 255 pixels at 4 bits,
// which is 128 bytes a row, with 8 bytes to spare. If nfnt_rec counts a byte in its length without
// writing it, the 0xCD left there shows up in the comparison.
std::vector<uint8_t> rec_of(const nfnt &f, const nfnt_glyph &g, uint8_t vadv)
{
    std::vector<uint8_t> out(24 + 255 * 128 + 8, 0xCD);
    out.resize(size_t(nfnt_rec(f, g, vadv, out.data())));
    return out;
}
} // namespace

TEST(nfnt_read, header_fields)
{
    nf_font src = abcd();
    // Bit 1 of the type adds the glyph-width table and bit 0 the image-height table. With both
    // set, each must come back with 6 words, one for each entry.
    src.type = 0x9003;
    read_out r = read(make_nfnt(src));
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.log, "");
    const nfnt_hdr &h = r.f.h;
    // Header, strike and location table take 26 + 8 + 12 = 46 bytes, and owTLoc at byte 16 counts
    // words from itself, hence (46 - 16) / 2 = 15. kernMax and nDescent have to come back signed.
    struct {
        const char *what;
        int got, want;
    } fields[] = {
        {"fontType", h.type, 0x9003},
        {"firstChar", h.first, 'A'},
        {"lastChar", h.last, 'D'},
        {"widMax", h.wid_max, 5},
        {"kernMax", h.kern_max, -1},
        {"nDescent", h.n_descent, -1},
        {"fRectWidth", h.frect_w, 4},
        {"fRectHeight", h.frect_h, 4},
        {"owTLoc", int(h.owt_loc), (26 + 4 * 2 + 12 - 16) / 2},
        {"ascent", h.ascent, 3},
        {"descent", h.descent, 1},
        {"leading", h.leading, 2},
        {"rowWords", h.row_words, 1},
        {"entries", r.f.count, 6},
        {"strike bytes", int(r.f.strike.n), 8},
        {"width table words", int(r.f.wid.n / 2), 6},
        {"height table words", int(r.f.hgt.n / 2), 6},
    };
    for (const auto &c : fields)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(nfnt_read, positive_ndescent_is_the_high_word_of_owtloc)
{
    // Rows of 602 bytes put the offset/width table beyond 65535 words.
    nf_font src = abcd();
    src.ascent = 100;
    src.descent = 155;
    // These words come on top of the one that 9 columns need, so a row has 301 words and 255 rows
    // take 153510 bytes. With the header and the location table that puts the offset/width table
    // at byte 153548.
    src.pad_words = 300;
    // The new rows are blank but as wide as the old ones, so the location table keeps the columns
    // of abcd().
    for (nf_char &c : src.chars)
        c.rows.resize(255, std::string(c.rows[0].size(), '.'));
    src.missing.rows.resize(255, "....");
    const bytes b = make_nfnt(src);
    // Measured back from the end, which works because this font has no optional table behind the
    // offset/width table. ow_at would see just the low word of the distance.
    const size_t ow = b.size() - 2 * count_of(b);
    ASSERT_GT(ow - nf_owt_loc, 2u * 0xFFFF);
    read_out r = read(b);
    ASSERT_TRUE(r.ok) << r.log;
    // The distance is 153532 bytes or 76766 words, which is 1 * 65536 + 11230, so nDescent holds
    // 1. owt_loc must come back with both halves joined, as the next check shows.
    EXPECT_EQ(r.f.h.n_descent, int((ow - nf_owt_loc) / 2 >> 16));
    EXPECT_EQ(nf_owt_loc + 2 * uint64_t(r.f.h.owt_loc), ow);
    EXPECT_EQ(codes(r.glyphs), "ACD");
    EXPECT_EQ(r.glyphs[2].adv, 3 << 8);
}

TEST(nfnt_glyphs, characters_columns_bearings_and_advances)
{
    read_out r = read(make_nfnt(abcd()));
    ASSERT_TRUE(r.ok);
    // x and w come from neighbouring entries of the location table, bx is the offset plus kernMax,
    // and adv is 8.8 fixed point, so an advance of 4 reads 0x400.
    struct want {
        char code;
        int x, w, bx, adv;
    } wants[] = {
        {'A', 0, 3, -1, 4 << 8},
        {'C', 3, 0, -1, 2 << 8},
        {'D', 3, 2, 0, 3 << 8},
    };
    ASSERT_EQ(r.glyphs.size(), std::size(wants)); // B absent, the missing glyph not exported
    for (size_t i = 0; i < std::size(wants); i++) {
        const nfnt_glyph &g = r.glyphs[i];
        EXPECT_EQ(g.code, wants[i].code);
        EXPECT_EQ(g.x, wants[i].x) << wants[i].code;
        EXPECT_EQ(g.w, wants[i].w) << wants[i].code;
        EXPECT_EQ(g.bx, wants[i].bx) << wants[i].code;
        EXPECT_EQ(g.adv, wants[i].adv) << wants[i].code;
        // This font has no image-height table; -1 tells that apart from a first inked row of 0.
        EXPECT_EQ(g.ih_top, -1);
    }
}

TEST(nfnt_rec, records_are_those_of_the_drawn_images)
{
    // Glyphs side by side across byte and word boundaries, rows padded.
    nf_font src = abcd();
    // The columns become A 0..2, D 3..4, E 5..13, F 14, G 15..18, H 19..35 and the missing glyph
    // 36..39. E crosses the byte edge at 8, G the word edge at 16 and H the one at 32, so the
    // glyphs start at different bit positions within a byte.
    src.last = 'H';
    src.chars.push_back({'E', {"#######.#", "........#", "#........", ".#######."}, 2, 9});
    src.chars.push_back({'F', {"#", "#", "#", "#"}, 0, 1});
    src.chars.push_back({'G', {"....", "....", "....", "...."}, 0, 6});
    src.chars.push_back(
        {'H',
         {"################.", "#...............#", ".................", "#################"},
         0,
         17});
    // 40 columns need 3 words, and these two make it 5. A row step derived from the glyph widths
    // instead of the row words would land in the wrong row.
    src.pad_words = 2;
    read_out r = read(make_nfnt(src));
    ASSERT_TRUE(r.ok) << r.log;
    ASSERT_EQ(codes(r.glyphs), "ACDEFGH");
    for (const nfnt_glyph &g : r.glyphs) {
        // The result of find_if is used without a check; the comparison of codes above has made
        // sure that each glyph has its drawing.
        const nf_char &c = *std::find_if(src.chars.begin(), src.chars.end(),
                                         [&](const nf_char &x) { return x.code == g.code; });
        glyph_img im =
            img_of(c.rows, int8_t(src.kern_max + c.off), int8_t(src.ascent), uint8_t(c.adv), 12);
        // The same drawing taken another way: img_of and bmp2bmf make the record with no strike or
        // table involved. Its bearing is kern_max + off, the sum nfnt_glyphs has to arrive at from
        // the packed font.
        std::vector<uint8_t> want(24 + 255 * 128);
        want.resize(size_t(bmp2bmf(rdr{im.bits.data(), im.bits.size()}, im.w, 4, im.bx, im.by,
                                   im.ha, im.va, want.data())));
        EXPECT_EQ(rec_of(r.f, g, 12), want) << char(g.code);

        // The image itself, bit for bit.
        std::vector<uint8_t> img(img_bytes(g.w, 4) + 1, 0xCD);
        // The buffer is one byte longer than the image, and that last 0xCD must survive. The bytes
        // before it must equal the drawn image in full, so spare bits at the end of a row may not
        // keep anything of the fill.
        nfnt_image(r.f, g, img.data());
        EXPECT_EQ(img.back(), 0xCD) << "wrote past its image";
        img.pop_back();
        EXPECT_EQ(img, im.bits) << char(g.code);
    }
}

TEST(nfnt_rec, a_worked_record)
{
    // In a record, bytes 8 to 15 are the inked box, for A x from -1 to 1 and y from -3 to -1, and
    // bytes 16 to 23 the two advances as big-endian floats, 40800000 for 4 and 41400000 for 12.
    // Pixels of 4 bits follow. A's blank last row is left out, and a row of 3 pixels fills 2
    // bytes: ".#." becomes 07 00.
    read_out r = read(make_nfnt(abcd()));
    ASSERT_TRUE(r.ok);
    // A: ink in rows 0..2 of columns 0..2, origin one column left of the
    // image, top row 3 above the baseline; advance 4, vertical 12.
    EXPECT_EQ(rec_of(r.f, r.glyphs[0], 12),
              hex("49 96 B4 38 49 96 B4 40 FF FF FF FD 00 01 FF FF 40 80 00 00 41 40 00 00 "
                  "07 00 70 70 77 70"));
    // C has no columns: the empty box, its advance kept.
    EXPECT_EQ(rec_of(r.f, r.glyphs[1], 12),
              hex("49 96 B4 38 49 96 B4 40 00 00 00 00 FF FF FF FF 40 00 00 00 41 40 00 00"));
}

TEST(nfnt_glyphs, fractional_advances_and_image_heights)
{
    // Advances are 8.8 fixed point and go to whole pixels with halves rounded up: 0x0480 is 4.5
    // and gives 5, 0x047F gives 4. 0xFF7F still gives 255, but 0xFF80 would give 256, so that
    // character is left out with a warning.
    struct {
        int frac;
        int px; // -1: passed over
    } cases[] = {
        {0x0000, 0}, {0x0480, 5},   {0x047F, 4},  {0x04FF, 5},
        {0x0100, 1}, {0xFF7F, 255}, {0xFF80, -1}, {0xFFFF, -1},
    };
    for (const auto &c : cases) {
        nf_font src = abcd();
        src.type = 0x9003;
        src.chars[0].frac = c.frac;
        read_out r = read(make_nfnt(src));
        ASSERT_TRUE(r.ok);
        // One refused character does not cost the font: C and D still come through.
        if (c.px < 0) {
            EXPECT_EQ(codes(r.glyphs), "CD") << c.frac;
            EXPECT_NE(r.log.find("broken bitmap data: font 7, character 0x41: glyph width"),
                      std::string::npos)
                << r.log;
            continue;
        }
        ASSERT_EQ(codes(r.glyphs), "ACD") << c.frac;
        EXPECT_EQ(r.log, "");
        EXPECT_EQ(r.glyphs[0].adv, c.frac);
        EXPECT_EQ(adv_px(r.glyphs[0].adv), c.px) << c.frac;
        EXPECT_EQ(rec_of(r.f, r.glyphs[0], 0)[19], 0) << "not a whole advance";
        EXPECT_EQ(r.glyphs[1].adv, 2 << 8) << "the others from the width table";
        // Image heights: first inked row and rows from it to the last.
        EXPECT_EQ(r.glyphs[0].ih_top, 0);
        // A is inked in rows 0 to 2 and its fourth row is blank, hence 3. D is inked down to its
        // last row, so its blank second row counts too and it has 4.
        EXPECT_EQ(r.glyphs[0].ih_rows, 3);
        EXPECT_EQ(r.glyphs[1].ih_rows, 0);
        EXPECT_EQ(r.glyphs[2].ih_top, 0);
        EXPECT_EQ(r.glyphs[2].ih_rows, 4);
    }
}

TEST(nfnt_read, malformed_fonts_are_told_and_passed_over)
{
    using font_edit = std::function<void(nf_font &)>;
    using byte_edit = std::function<void(bytes &)>;
    // fe changes the drawn font before packing, so header and tables still agree; be changes the
    // packed bytes, which is how they come to disagree. Either may be null. ok is the answer for
    // the whole font: it can be true while single characters are left out, which codes then shows.
    struct mcase {
        const char *what;
        font_edit fe;
        byte_edit be;
        bool ok;
        std::string codes; // the characters kept
        std::string msg;   // part of the warning; empty: none
    };
    // Gives an edit that keeps the first n bytes. n is captured by value because the edit runs
    // after cut has returned.
    auto cut = [](size_t n) { return [n](bytes &b) { b.resize(n); }; };
    // In abcd() the strike lies at 26, the location table at 34, the offset/width table at 46 and
    // the end at 58. Adding 2 words to owTLoc moves the last table to 50; an nDescent of 1 moves
    // it by 65536 words, to 46 + 131072 = 131118. The cuts at 46 + 12 + 11 leave the optional
    // table behind it one byte short of its 12.
    const mcase cases[] = {
        {"a valid font", nullptr, nullptr, true, "ACD", ""},
        {"header cut", nullptr, cut(25), false, "", "font 7: 25 bytes, too short for its header"},
        {"empty", nullptr, cut(0), false, "", "font 7: 0 bytes, too short for its header"},
        {"2 bits per pixel", nullptr, [](bytes &b) { put16(b, nf_type, 0x9004); }, false, "",
         "font 7: 2 bits per pixel, only 1 is read: passed over"},
        {"8 bits per pixel", nullptr, [](bytes &b) { put16(b, nf_type, 0x900C); }, false, "",
         "8 bits per pixel"},
        {"first above last", nullptr, [](bytes &b) { put16(b, nf_first, 'E'); }, false, "",
         "broken bitmap data: font 7: character range 69..68"},
        {"last above 255", nullptr, [](bytes &b) { put16(b, nf_last, 256); }, false, "",
         "character range 65..256"},
        {"negative first", nullptr, [](bytes &b) { put16(b, nf_first, 0xFFFF); }, false, "",
         "character range -1..68"},
        {"256 rows", nullptr, [](bytes &b) { put16(b, nf_frect_h, 256); }, false, "",
         "font 7: 256 rows with ascent 3, more than a glyph record holds"},
        {"ascent 128", nullptr, [](bytes &b) { put16(b, nf_ascent, 128); }, false, "",
         "ascent 128, more than"},
        {"negative row words", nullptr, [](bytes &b) { put16(b, nf_row_words, 0xFFFF); }, false, "",
         "strike of 4 rows of -1 words"},
        {"strike too short for its rows", nullptr, [](bytes &b) { put16(b, nf_row_words, 40); },
         false, "", "strike of 4 rows of 80 bytes past the end"},
        // A stub ends where its location table begins: FontForge's are a
        // header of rowWords 0; a font whose every glyph is blank is none.
        {"stub, header only", nullptr, [](bytes &b) { put16(b, nf_row_words, 0); b.resize(26); },
         false, "", "font 7: stub, no bitmap: passed over"},
        {"stub, strike and no table", nullptr, [](bytes &b) { b.resize(loc_at(b)); }, false, "",
         "font 7: stub, no bitmap: passed over"},
        {"blank glyphs and rowWords 0: no stub",
         [](nf_font &f) {
             // The rows stay but lose their columns, so the row words come out as 0 and the strike
             // is empty. The tables are still there, and that sets this font apart from a stub.
             for (nf_char &c : f.chars)
                 c.rows.assign(c.rows.size(), "");
             f.missing.rows.assign(f.missing.rows.size(), "");
         },
         nullptr, true, "ACD", ""},
        {"location table cut", nullptr, [](bytes &b) { b.resize(loc_at(b) + 2 * count_of(b) - 1); },
         false, "", "location table past the end"},
        {"offset/width table past the end", nullptr,
         [](bytes &b) { put16(b, nf_owt_loc, uint16_t(at16(b, nf_owt_loc) + 2)); }, false, "",
         "offset/width table at 50 past the end"},
        {"positive nDescent sends the table far", nullptr,
         [](bytes &b) { put16(b, nf_n_descent, 1); }, false, "", "offset/width table at 131118"},
        {"offset/width table one word short", nullptr, [](bytes &b) { b.resize(b.size() - 2); },
         true, "ACD", ""},
        {"offset/width table two words short", nullptr, [](bytes &b) { b.resize(b.size() - 4); },
         false, "", "broken bitmap data: font 7: offset/width table at 46 past the end"},
        // Whole fonts: the table is what cuts the strike into glyphs.
        {"location going back", nullptr, [](bytes &b) { put16(b, loc_at(b), 5); }, false, "",
         "broken bitmap data: font 7: location table goes back from 5 to 3 at entry 1"},
        {"location going back at the end entry", nullptr,
         [](bytes &b) { put16(b, loc_at(b) + 10, 4); }, false, "",
         "location table goes back from 5 to 4 at entry 5"},
        {"location table ending past the strike row", nullptr,
         [](bytes &b) { put16(b, loc_at(b) + 10, 17); }, false, "",
         "broken bitmap data: font 7: location table ends at column 17, past the strike's 16"},
        {"location table ending at the strike row's end", nullptr,
         [](bytes &b) { put16(b, loc_at(b) + 10, 16); }, true, "ACD", ""},
        {"bit images written over the location table", nullptr,
         [](bytes &b) {
             // The entries alternate between 61680 and 768, so the first step already goes back.
             // The font is refused there with a single warning, not one for each bad entry.
             for (size_t i = 0; i < count_of(b); i++)
                 put16(b, loc_at(b) + 2 * i, uint16_t(i % 2 ? 0x0300 : 0xF0F0));
         },
         false, "", "location table goes back from 61680 to 768 at entry 1"},
        {"256 columns", [](nf_font &f) { f.pad_words = 20; },
         [](bytes &b) {
             // Entry 4 ends D, which starts at column 3: 259 - 3 = 256, one more than fits. The
             // end entry goes to 263 to keep the table rising, and the 20 extra words make rows of
             // 336 columns, so D's width is the one thing wrong.
             put16(b, loc_at(b) + 8, 259);
             put16(b, loc_at(b) + 10, 263);
         },
         true, "AC", "character 0x44: 256 columns wide, more than a glyph record holds"},
        {"offset beyond a bearing", [](nf_font &f) { f.chars[2].off = 129; }, nullptr, true, "AC",
         "character 0x44: offset/width entry 0x8103 with kernMax -1 out of range"},
        {"kernMax beyond a bearing",
         [](nf_font &f) {
             // An offset of 0 now gives the bearing -129, below the -128 that a signed byte holds,
             // so A and C go. D's offset of 1 gives exactly -128 and D stays.
             f.kern_max = -129;
             f.chars[2].off = 1;
         },
         nullptr, true, "D", "character 0x41: offset/width entry 0x0004 with kernMax -129"},
        {"every character absent", nullptr,
         [](bytes &b) {
             // 0xFFFF marks a character as absent. A font with nothing but such entries is
             // accepted without a warning and has no glyphs.
             for (size_t i = 0; i < count_of(b); i++)
                 put16(b, ow_at(b) + 2 * i, 0xFFFF);
         },
         true, "", ""},
        {"glyph-width table cut", [](nf_font &f) { f.type = 0x9002; },
         cut(ow_at(make_nfnt(abcd())) + 12 + 11), true, "ACD",
         "font 7: glyph-width table past the end, advances from the offset/width table"},
        {"image-height table cut", [](nf_font &f) { f.type = 0x9001; },
         cut(ow_at(make_nfnt(abcd())) + 12 + 11), true, "ACD",
         "font 7: image-height table past the end, left out"},
        {"both tables, the first cut", [](nf_font &f) { f.type = 0x9003; },
         cut(ow_at(make_nfnt(abcd())) + 12 + 11), true, "ACD", "glyph-width table past the end"},
        {"image-height entry past the rows", [](nf_font &f) { f.type = 0x9001; },
         [](bytes &b) { put16(b, ow_at(b) + 12, 0x0203); }, true, "ACD",
         "character 0x41: image-height entry 0x0203 past the 4 rows: left out"},
    };
    for (const mcase &c : cases) {
        nf_font src = abcd();
        if (c.fe)
            c.fe(src);
        bytes b = make_nfnt(src);
        if (c.be)
            c.be(b);
        read_out r = read(b);
        EXPECT_EQ(r.ok, c.ok) << c.what << ": " << r.log;
        EXPECT_EQ(codes(r.glyphs), c.codes) << c.what;
        if (c.msg.empty())
            EXPECT_EQ(r.log, "") << c.what;
        else
            EXPECT_NE(r.log.find(c.msg), std::string::npos) << c.what << ": " << r.log;
        if (!c.ok) { // a font refused is told once
            EXPECT_EQ(std::count(r.log.begin(), r.log.end(), '\n'), 1) << c.what << ": " << r.log;
        }
        // Warnings of another kind, such as a stub or an unread pixel depth, stop here. The
        // expected text decides, not the log. Cases that expect no warning go on with an empty
        // log, and the loop below does not run.
        if (!c.msg.empty() && c.msg.find("broken") == std::string::npos)
            continue;
        // Every line of a warning about bounds says what it is.
        for (size_t at = 0; at < r.log.size();) {
            // Takes the log line by line; 20 is the length of the prefix with its trailing space.
            // A last line without a newline sets at to the log's size and so ends the loop.
            size_t nl = r.log.find('\n', at);
            EXPECT_EQ(r.log.compare(at, 20, "broken bitmap data: "), 0) << c.what << ": " << r.log;
            at = nl == std::string::npos ? r.log.size() : nl + 1;
        }
    }
}

TEST(nfnt_read, the_offset_width_tables_end_entry_is_never_read)
{
    // The early system fonts lack it; sound ones hold any of these.
    nf_font src = abcd();
    // F and G have no drawing and stay absent, so the tables have 72 - 65 + 3 = 10 entries.
    src.last = 'H';
    src.chars.push_back({'E', {"#######.#", "........#", "#........", ".#######."}, 2, 9});
    src.chars.push_back({'H', {"#..#", ".##.", ".##.", "#..#"}, 1, 5});
    const bytes whole = make_nfnt(src);
    const read_out ref = read(whole);
    ASSERT_TRUE(ref.ok) << ref.log;
    ASSERT_EQ(codes(ref.glyphs), "ACDEH");
    std::vector<bytes> variants;
    for (uint16_t end : {0xFFFF, 0x0000, 0x0006, 0x1234}) {
        bytes b = whole;
        // This font has no optional tables, so its last word is the end entry.
        put16(b, b.size() - 2, end);
        variants.push_back(b);
    }
    // Here the entry is missing altogether, and the font must still read the same without a
    // warning.
    variants.push_back(bytes(whole.begin(), whole.end() - 2));
    for (const bytes &b : variants) {
        read_out r = read(b);
        ASSERT_TRUE(r.ok) << b.size() << ": " << r.log;
        EXPECT_EQ(r.log, "") << b.size();
        ASSERT_EQ(codes(r.glyphs), codes(ref.glyphs)) << b.size();
        // Comparing records takes in the pixels from the strike as well as the metrics.
        for (size_t i = 0; i < r.glyphs.size(); i++)
            EXPECT_EQ(rec_of(r.f, r.glyphs[i], 12), rec_of(ref.f, ref.glyphs[i], 12))
                << b.size() << " " << char(r.glyphs[i].code);
    }
}

TEST(nfnt_read, every_cut_of_a_font_is_told)
{
    nf_font src = abcd();
    // With both optional tables behind it, a cut anywhere loses something that is reported.
    // Without them, a font that lacks just the end entry of the offset/width table reads in
    // silence, and the check on the log would fail at that length.
    src.type = 0x9003;
    const bytes whole = make_nfnt(src);
    for (size_t n = 0; n < whole.size(); n++) {
        bytes b(whole.begin(), whole.begin() + long(n));
        read_out r = read(b);
        EXPECT_NE(r.log, "") << n << " of " << whole.size() << " bytes";
        for (const nfnt_glyph &g : r.glyphs)
            rec_of(r.f, g, 9); // under the sanitizers: nothing read outside
    }
}

TEST(nfnt_read, damaged_fonts_stay_inside_their_bytes)
{
    nf_font src = abcd();
    src.type = 0x9003;
    src.pad_words = 1;
    const bytes whole = make_nfnt(src);
    // The seed is fixed, so a failing round comes up again in the next run.
    std::mt19937 rng(11);
    for (int i = 0; i < 4000; i++) {
        bytes b = whole;
        const int flips = 1 + int(rng() % 4);
        for (int k = 0; k < flips; k++) {
            const size_t at = rng() % b.size();
            // Word-sized damage to header and tables, or single bits.
            if (rng() % 2)
                b[at] = uint8_t(rng());
            else
                b[at] ^= uint8_t(1u << (rng() % 8));
        }
        // About one font in four is also cut short, possibly down to no bytes.
        if (rng() % 4 == 0)
            b.resize(rng() % b.size());
        read_out r = read(b);
        // Columns x to x + w must lie within one strike row. A refused font has no glyphs, so the
        // loop below does not run for it.
        const uint32_t row_bits = 8 * r.f.row_bytes;
        // Starting at -1 lets code 0 come first. From then on the codes must rise strictly, so a
        // duplicate fails as well.
        int last = -1;
        for (const nfnt_glyph &g : r.glyphs) {
            ASSERT_GT(int(g.code), last);
            ASSERT_GE(g.code, r.f.h.first);
            ASSERT_LE(g.code, r.f.h.last);
            ASSERT_LE(uint32_t(g.x) + g.w, row_bits);
            last = g.code;
            std::vector<uint8_t> rec = rec_of(r.f, g, 9);
            // A glyph without pixels still has the 24-byte header.
            ASSERT_GE(rec.size(), 24u);
        }
    }
}

TEST(nfnt_read, a_font_without_rows)
{
    nf_font src = abcd();
    // The strike is empty, but the tables are present and the font is read. D's record is then the
    // empty box with its advance of 3, 40400000 as a float, and the vertical advance 0 that was
    // passed in.
    src.ascent = src.descent = 0;
    for (nf_char &c : src.chars)
        c.rows.clear();
    src.missing.rows.clear();
    read_out r = read(make_nfnt(src));
    ASSERT_TRUE(r.ok) << r.log;
    ASSERT_EQ(codes(r.glyphs), "ACD");
    EXPECT_EQ(rec_of(r.f, r.glyphs[2], 0),
              hex("49 96 B4 38 49 96 B4 40 00 00 00 00 FF FF FF FF 40 40 00 00 00 00 00 00"));
}
