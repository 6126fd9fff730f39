// The bmf file: header, hash table, glyph area and copyright text.
#include <cstring>
#include <gtest/gtest.h>
#include "bmf_out/bmf.h"
#include "bmf_out/bmp2bmf.h"
#include "support/inproc.h"
#include "support/run_bin.h"

// The smaller mask keeps the low bits of the same hash: 0x41 gives 0x218 under 0x3FFF and 0x18
// under 0xFF. Mask 0, for a table of one slot, sends a code to slot 0.
TEST(bmf_hash, slots_and_sizes)
{
    struct {
        uint32_t code, mask, slot;
    } slots[] = {{0x41, 0xFF, 0x18}, {0x41, 0x3FFF, 0x218}, {0x20, 0xFF, 0x08}, {0x41, 0, 0}};
    for (const auto &c : slots)
        EXPECT_EQ(bmf_hash(c.code, c.mask), c.slot) << c.code;
    // The slot count is the next power of two, and at least 1 even for no glyphs. 65535 gives
    // 65536, which no longer fits 16 bits.
    struct {
        uint32_t cnt, size;
    } sizes[] = {{0, 1},     {1, 1},       {2, 2},       {3, 4},       {95, 128},
                 {256, 256}, {257, 512},   {32768, 32768}, {32769, 65536}, {65535, 65536}};
    for (const auto &c : sizes)
        EXPECT_EQ(hash_slots(c.cnt), c.size) << c.cnt;
}

TEST(bmf_file, the_whole_73_byte_file)
{
    bytes bloc, bdat;
    glyph_img blank = img_of({"..", ".."}, 0, 0, 5, 8);
    make_bitmaps({{8, {{2, 5, 3, 3, {blank}}}}}, bloc, bdat);
    std::vector<tbl> t = font_tables(cmap_run(0x41, 0x41, 3));
    // The three name records are ids 0, 1 and 2: "Z" comes out as the text at the end of the file,
    // "A" and "B" as the names behind the header.
    for (tbl &x : t)
        if (x.tag == "name")
            x.data = name_tbl({{1, 0, 0, 0, "Z"}, {1, 0, 0, 1, "A"}, {1, 0, 0, 2, "B"}});
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    scratch s;
    write_file(s / "in.mac", make_sfnt(t));
    run_res r = run_gw({"-be", "in.mac", "out"}, s.dir);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> tail(r.lines.end() - 5, r.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"set MIME", "create bmf", "open for output(bmf-8pt)",
                                              "set MIME", "complete"}));
    // The header takes 36 bytes and the names "A" and "B" with their zeros 4, so the hash table
    // starts at 0x28. Its one slot holds offset 0x30 and code 0x41. The 24-byte blank record
    // follows, with advances 5 and 8 as floats, then "Z": 40 + 8 + 24 + 1 = 73.
    EXPECT_EQ(read_file(s / "out_8"),
              hex("7C 42 65 3B 00 00 00 28 00 01 00 01 00 00 00 00 "
                  "00 00 00 00 00 00 00 00 00 08 03 00 00 00 00 00 "
                  "00 00 00 00 41 00 42 00 00 00 00 30 00 41 00 00 "
                  "49 96 B4 38 49 96 B4 40 00 00 00 00 FF FF FF FF "
                  "40 A0 00 00 41 00 00 00 5A"));
    EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf", "out_8"}));
}

namespace {
// Writes one strike file in process with the given names and slot count.
struct writer {
    scratch s;
    bmf_names nm;
    uint32_t slots;
    std::string ofn;
    bmf_file b;
    glyphwain::file_sink sink;
    // strcpy does not check lengths, so the names must fit the fields of bmf_names.
    writer(const char *fam, const char *sty, const char *copy, uint32_t n) : slots(n)
    {
        std::strcpy(nm.family, fam);
        std::strcpy(nm.style, sty);
        std::strcpy(nm.copyright, copy);
        ofn = s / "w";
    }
    void open(uint8_t ppem, logbuf &log) { open_bmf(b, sink, nm, slots, ppem, ofn, log); }
    // The order matters: close_bmf sets out, commit_bmf hands it to the sink, and finish(true,
    // ...) completes the output. Call file() only after this. The method returns void because
    // ASSERT_TRUE needs that.
    void close(logbuf &log)
    {
        int out = -1;
        close_bmf(b, nm, out);
        commit_bmf(sink, out, log);
        std::string failed;
        ASSERT_TRUE(sink.finish(true, failed));
    }
    bytes file(uint8_t ppem) { return read_file(s / ("w_" + std::to_string(ppem))); }
};

// A slot is 8 bytes: the record's offset from the start of the file in four, then the code in two.
// H is where the table starts.
uint32_t slot_off(const bytes &f, uint32_t H, uint32_t s) { return at32(f, H + 8 * s); }
uint16_t slot_code(const bytes &f, uint32_t H, uint32_t s) { return at16(f, H + 8 * s + 4); }
}

TEST(bmf_file, header_names_and_probing)
{
    writer w("Abc", "Bold", "", 4);
    inproc_res r = inproc([&](logbuf &log) {
        w.open(12, log);
        // With mask 3 the hash is (code / 4) & 3: 12 and 28 both want slot 3,
        // and 28 wraps round to slot 0.
        for (unsigned short c : {12, 28}) {
            ASSERT_TRUE(put_slot(w.b, c, log));
            // Empty input with no width and height makes the shortest record, 24 bytes, which is
            // why the second record lies 24 behind the first. put_slot comes before add_rec, and
            // each accepted code gets one record.
            add_rec(w.b, bmp2bmf(rdr{}, 0, 0, 0, 0, 1, 1, rec_room(w.b)));
        }
        w.close(log);
    });
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.out, "open for output(bmf-12pt)\nset MIME\n");
    bytes f = w.file(12);
    // 36 bytes of header, 4 for "Abc" and 5 for "Bold", both with their closing zero.
    const uint32_t H = 45;
    EXPECT_EQ(at32(f, 4), H);
    EXPECT_EQ(at16(f, 8), 3);
    EXPECT_EQ(at16(f, 10), 4);
    EXPECT_EQ(at16(f, 22), 3);
    EXPECT_EQ(at16(f, 24), 12);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 45), std::string("Abc\0Bold\0", 9));
    EXPECT_EQ(slot_code(f, H, 3), 12);
    EXPECT_EQ(slot_off(f, H, 3), H + 32);
    EXPECT_EQ(slot_code(f, H, 0), 28);
    EXPECT_EQ(slot_off(f, H, 0), H + 32 + 24);
    for (uint32_t s : {1u, 2u})
        EXPECT_EQ(bytes(f.begin() + H + 8 * s, f.begin() + H + 8 * s + 8),
                  hex("FF FF FF FF 00 00 00 00"));
    EXPECT_EQ(f.size(), H + 32 + 48);   // no copyright text
}

TEST(bmf_file, a_full_hash_table_drops_the_entry_with_a_warning)
{
    writer w("", "", "(c)", 1);
    inproc_res r = inproc([&](logbuf &log) {
        w.open(9, log);
        EXPECT_TRUE(put_slot(w.b, 0x41, log));
        add_rec(w.b, bmp2bmf(rdr{}, 0, 0, 0, 0, 1, 1, rec_room(w.b)));
        // The refused code gets no record, so the file holds a single one.
        EXPECT_FALSE(put_slot(w.b, 0x41, log));
        w.close(log);
    });
    EXPECT_EQ(r.out, "open for output(bmf-9pt)\n"
                     "broken bitmap data: hash table full, code 0041 dropped\nset MIME\n");
    // 38 is the header plus the two zeros that end the empty names; then one slot of 8 bytes, one
    // record of 24 and the 3 bytes of "(c)".
    EXPECT_EQ(w.file(9).size(), 38u + 8 + 24 + 3);
}

TEST(bmf_file, a_strike_larger_than_the_build_buffer)
{
    // 200 records of the largest size: over 6 MB of glyph area across many
    // output windows, the same bytes a buffer without limit would hold.
    writer w("F", "S", "end", 65536);
    const bytes ink(img_bytes(255, 255), 0xFF);
    inproc_res r = inproc([&](logbuf &log) {
        w.open(200, log);
        for (unsigned short c = 1; c <= 200; c++) {
            ASSERT_TRUE(put_slot(w.b, c, log));
            add_rec(w.b, bmp2bmf(rdr{ink.data(), ink.size()}, 255, 255, 0, 0, 0, 0, rec_room(w.b)));
        }
        w.close(log);
    });
    ASSERT_FALSE(r.ended);
    bytes f = w.file(200);
    // 40 is 36 plus "F" and "S" with their zeros. The glyph area starts behind 65536 slots of 8
    // bytes.
    const uint32_t H = 40, area = H + 8 * 65536;
    bytes rec(bmf_rec_max);
    // The largest record has 24 bytes of header and 255 rows of 128 bytes, two pixels to a byte:
    // 32664 in all.
    ASSERT_EQ(bmp2bmf(rdr{ink.data(), ink.size()}, 255, 255, 0, 0, 0, 0, rec.data()),
              bmf_rec_max);
    ASSERT_EQ(f.size(), area + 200 * size_t(bmf_rec_max) + 3);
    for (unsigned c = 1; c <= 200; c++) {
        uint32_t s = bmf_hash(c, 0xFFFF);
        // With 65536 slots the codes 1 to 200 are expected in the slot the hash names, without
        // probing.
        ASSERT_EQ(slot_code(f, H, s), c);
        uint32_t off = slot_off(f, H, s);
        // Records lie in the order they were added, so code c starts behind c - 1 full records.
        ASSERT_EQ(off, area + (c - 1) * uint32_t(bmf_rec_max));
        ASSERT_TRUE(std::equal(rec.begin(), rec.end(), f.begin() + off)) << c;
    }
    EXPECT_EQ(std::string(f.end() - 3, f.end()), "end");
}
