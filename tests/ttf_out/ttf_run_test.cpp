// End-to-end runs of the converter on packed fonts: the bytes of the
// TrueType output, the lines printed and the exit status.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <tuple>
#include <sys/xattr.h>
#include "support/font_kit.h"
#include "support/run_bin.h"
#include "cmap/sub_walk.h"

namespace {
// One directory record with its numbers decoded. The offset counts from the start of the file, and
// the length leaves out the padding.
struct dir_ent {
    std::string tag;
    uint32_t sum, off, len;
};

// Reads the table count at byte 4 and then one 16-byte record for each table from byte 12 on, in
// file order. The file must hold the whole directory, since the count is taken as it stands.
std::vector<dir_ent> dir_of(const bytes &f)
{
    std::vector<dir_ent> d;
    for (uint32_t i = 0; i < at16(f, 4); i++) {
        size_t e = 12 + 16 * i;
        d.push_back({std::string(f.begin() + e, f.begin() + e + 4), at32(f, e + 4),
                     at32(f, e + 8), at32(f, e + 12)});
    }
    return d;
}

// Returns the table without its padding, so the result can be compared with the input's data
// directly.
bytes table_of(const bytes &f, const std::string &tag)
{
    for (const dir_ent &e : dir_of(f))
        if (e.tag == tag)
            return bytes(f.begin() + e.off, f.begin() + e.off + e.len);
    // A missing table fails the test without stopping it, and the caller goes on with an empty
    // vector. Code that indexes into the result should check its size first.
    ADD_FAILURE() << "no table " << tag;
    return {};
}

// Adds big-endian words modulo 2^32. A tail shorter than four bytes is not added, so callers pass
// the padded length of a table.
uint32_t word_sum(const bytes &b, size_t from, size_t len)
{
    uint32_t s = 0;
    for (size_t i = from; i + 4 <= from + len; i += 4)
        s += at32(b, i);
    return s;
}

// Everything a well-formed output must be, whatever the input: sorted
// directory, tables back to back from the end of the directory on 4-byte
// boundaries with zero padding, each checksum over its padded bytes (head's
// with checkSumAdjustment zero) and the whole file summing to 0xB1B0AFBA.
void check_ttf(const bytes &f)
{
    // A fatal assertion ends only this helper, not the test that called it, so the caller's later
    // checks still run on the same file.
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(at32(f, 0), 0x00010000u);
    std::vector<dir_ent> d = dir_of(f);
    // The expected offset of the next table. It starts right behind the directory and moves on by
    // padded lengths, so a gap or an overlap between tables shows at the table where it begins.
    size_t pos = 12 + 16 * d.size();
    for (size_t i = 0; i < d.size(); i++) {
        const dir_ent &e = d[i];
        // The first entry has nothing before it to compare with. The strict comparison also rules
        // out two entries with the same tag.
        if (i) {
            EXPECT_LT(d[i - 1].tag, e.tag);
        }
        EXPECT_EQ(e.off, pos) << e.tag;
        // Rounds up to a multiple of four: 86 becomes 88, while 36 stays as it is.
        size_t padded = (e.len + 3) & ~size_t(3);
        // This must hold before the padding and the words are read below, or those reads could run
        // past the end of the file.
        ASSERT_LE(e.off + padded, f.size()) << e.tag;
        for (size_t k = e.off + e.len; k < e.off + padded; k++)
            EXPECT_EQ(f[k], 0) << "padding of " << e.tag;
        uint32_t s = word_sum(f, e.off, padded);
        // The adjustment is a whole word at offset 8 of head, so subtracting it from the sum gives
        // the same result as summing with that word zeroed.
        if (e.tag == "head")
            s -= at32(f, e.off + 8);
        EXPECT_EQ(e.sum, s) << e.tag;
        pos += padded;
    }
    // With nothing after the last table's padding, the position ends exactly at the file size.
    EXPECT_EQ(pos, f.size());
    EXPECT_EQ(word_sum(f, 0, f.size()), 0xB1B0AFBAu);
}

std::vector<std::string> tags_of(const bytes &f)
{
    std::vector<std::string> t;
    for (const dir_ent &e : dir_of(f))
        t.push_back(e.tag);
    return t;
}

// Codes 0x20 to 0x7E go to glyphs 3 to 97, since 0x7E is 94 codes after 0x20.
const bytes std_cmap = cmap_run(0x20, 0x7E, 3);

// Puts each added table before the first tag that is not smaller, so a list sorted by tag stays
// sorted. Tags compare by byte value, which places OS/2 before cmap. A table with the same tag is
// not replaced: the list then holds both.
std::vector<tbl> with(std::vector<tbl> t, std::vector<tbl> more)
{
    for (tbl &m : more) {
        auto it = t.begin();
        while (it != t.end() && it->tag < m.tag)
            ++it;
        t.insert(it, m);
    }
    return t;
}

// Works on its own copy, so the caller's list is unchanged; a tag that is not there leaves the
// list as it was.
std::vector<tbl> without(std::vector<tbl> t, const std::string &tag)
{
    std::erase_if(t, [&](const tbl &x) { return x.tag == tag; });
    return t;
}

// Without strikes the table has no bitmap data to refer to, so the tests may pair it with a bdat
// of their own or with none.
bytes empty_bitmaps_bloc()
{
    bytes bloc, bdat;
    make_bitmaps({}, bloc, bdat);
    return bloc;
}
}

TEST(ttf_run, minimal_font_converts_with_an_os2_made_for_it)
{
    scratch s;
    std::vector<tbl> in = font_tables(std_cmap);
    write_file(s / "in.mac", make_sfnt(in));
    run_res r = run_gw({"in.mac", "out"}, s.dir);
    EXPECT_EQ(r.status, 0);
    // The whole list is compared, so both the wording and the order of the steps are fixed. Tables
    // that are made or rewritten print their bare name, those copied unchanged print copytbl with
    // the tag, and all come in directory order.
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "open for output(ttf)", "OS/2", "cmap", "copytbl[glyf]", "head",
                           "copytbl[hhea]", "copytbl[hmtx]", "copytbl[loca]", "copytbl[maxp]",
                           "name", "copytbl[post]", "create table-index", "sum", "set MIME",
                           "complete"}));
    bytes f = read_file(s / "out.ttf");
    check_ttf(f);
    EXPECT_EQ(tags_of(f), (std::vector<std::string>{"OS/2", "cmap", "glyf", "head", "hhea",
                                                    "hmtx", "loca", "maxp", "name", "post"}));
    std::vector<dir_ent> d = dir_of(f);
    // Ten tables take 12 + 16 * 10 = 172 bytes of header and directory. OS/2 sorts first, so it
    // starts there, with the 86 bytes of a version 1 table.
    EXPECT_EQ(d[0].off, 172u);
    EXPECT_EQ(d[0].len, 86u);
    for (const tbl &t : in) {
        bytes got = table_of(f, t.tag);
        // The cmap is not compared either, because its subtable is wrapped anew in a table of its
        // own; cmap_rewrap looks at those bytes.
        if (t.tag == "cmap" || t.tag == "name")
            continue;   // the name table gains Windows records: see made_names
        if (t.tag == "head") {
            EXPECT_EQ(got.size(), 54u);
            // Bytes 8 to 11 hold the checksum adjustment, which depends on the whole output file.
            // It is blanked on both sides so that the other 50 bytes can be compared.
            std::fill(got.begin() + 8, got.begin() + 12, 0);
            bytes want = t.data;
            std::fill(want.begin() + 8, want.begin() + 12, 0);
            EXPECT_EQ(got, want);
        } else {
            EXPECT_EQ(got, t.data) << t.tag;
        }
    }
    // Checks that a finished run leaves no temporary file beside the output.
    EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf"}));

    char type[64] = {};
    ssize_t n = getxattr((s / "out.ttf").c_str(), "user.mime_type", type, sizeof type);
    // This stands last because a skip ends the test: by now the file itself has been checked. Any
    // other failure to read the attribute gives an empty string below and so fails the comparison.
    if (n < 0 && errno == ENOTSUP)
        GTEST_SKIP() << "no extended attributes on this file system";
    EXPECT_EQ(std::string(type, n > 0 ? size_t(n) : 0), "application/x-truetype");
}

// Checks which tables reach the output, under which tag, and that the copied ones keep their
// bytes. Input bdat and bloc come out as EBDT and EBLC, and -be drops them when the face has
// outlines.
TEST(ttf_run, table_plan)
{
    bytes bloc = empty_bitmaps_bloc();
    bytes bdat = {0, 2, 0, 0};
    tbl os2{"OS/2", bytes(96, 0x33)}, gasp{"gasp", hex("00 01 00 01 FF FF 00 0F")},
        vhea{"vhea", bytes(36, 0x44)}, vmtx{"vmtx", bytes(8, 0x55)}, kern{"kern", bytes(20, 1)};
    // None of these lengths is a multiple of four, so each table also needs padding: 6 bytes are
    // padded to 8, 9 to 12 and 14 to 16.
    const std::vector<tbl> hinting = {{"cvt ", bytes(6, 0x61)}, {"fpgm", bytes(9, 0x62)},
                                      {"prep", bytes(5, 0x63)}, {"hdmx", bytes(14, 0x64)},
                                      {"LTSH", bytes(7, 0x65)}, {"VDMX", bytes(10, 0x66)}};
    struct {
        const char *what;
        std::vector<tbl> in;
        bool be;
        std::vector<std::string> tags;
    } cases[] = {
        {"all optional tables",
         with(font_tables(std_cmap), {{"bdat", bdat}, {"bloc", bloc}, os2, gasp, vhea, vmtx}),
         false,
         {"EBDT", "EBLC", "OS/2", "cmap", "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
          "name", "post", "vhea", "vmtx"}},
        {"all optional tables with -be",
         with(font_tables(std_cmap), {{"bdat", bdat}, {"bloc", bloc}, os2, gasp, vhea, vmtx}),
         true,
         {"OS/2", "cmap", "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post",
          "vhea", "vmtx"}},
        // Without outlines the bitmaps are the font: -be keeps them.
        {"an empty glyf with -be",
         with(without(font_tables(std_cmap), "glyf"),
              {{"bdat", bdat}, {"bloc", bloc}, {"glyf", {}}}),
         true,
         {"EBDT", "EBLC", "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name",
          "post"}},
        {"bloc without bdat", with(font_tables(std_cmap), {{"bloc", bloc}}), false,
         {"EBLC", "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}},
        {"vmtx without vhea, other tables dropped", with(font_tables(std_cmap), {vmtx, kern}),
         false,
         {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "post",
          "vmtx"}},
        // The glyphs' instructions need the hinting programs and values.
        {"hinting tables", with(font_tables(std_cmap), hinting), false,
         {"LTSH", "OS/2", "VDMX", "cmap", "cvt ", "fpgm", "glyf", "hdmx", "head", "hhea", "hmtx",
          "loca", "maxp", "name", "post", "prep"}},
    };
    // Both numbers are positions counted from 0: row 4 is the vmtx one and entry 6 of its list is
    // kern. A row or tag put in before them means changing these numbers too.
    cases[4].tags.erase(cases[4].tags.begin() + 6);   // kern is not carried over
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac", make_sfnt(c.in));
        std::vector<std::string> args{"in.mac", "out"};
        if (c.be)
            args.insert(args.begin(), "-be");
        run_res r = run_gw(args, s.dir);
        EXPECT_EQ(r.last(), "complete") << c.what;
        bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        EXPECT_EQ(tags_of(f), c.tags) << c.what;
        // The directory grows with the number of tables, and the first table follows it at once:
        // with 15 tables it starts at 12 + 240 = 252.
        EXPECT_EQ(dir_of(f)[0].off, 12 + 16 * c.tags.size()) << c.what;
        for (const tbl &t : c.in) {
            // Bitmap tables are looked up under their output tags, but their data is still
            // compared with what the input held.
            std::string out_tag = t.tag == "bdat" ? "EBDT" : t.tag == "bloc" ? "EBLC" : t.tag;
            bool planned = std::count(c.tags.begin(), c.tags.end(), out_tag);
            // cmap, head and name are rewritten on the way, so their bytes may differ from the
            // input's. A table that the case does not expect in the output is already ruled out by
            // the tag list.
            if (planned && t.tag != "cmap" && t.tag != "head" && t.tag != "name") {
                EXPECT_EQ(table_of(f, out_tag), t.data) << c.what << " " << t.tag;
            }
        }
    }
}

// One subtable is chosen by its platform and encoding, not by its place in the list, and is
// written under a single (3,1) record. sub_a and sub_b map different codes, so the bytes carried
// tell which one was taken.
TEST(ttf_run, cmap_rewrap)
{
    // The delta is added modulo 65536: 0x41 + 0xFFC3 gives glyph 4, so A to Z become glyphs 4 to
    // 29. In sub_b the digits start at 0x30 + 0x10, which is glyph 64.
    const bytes sub_a = cmap4({{0x41, 0x5A, 0xFFC3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    const bytes sub_b = cmap4({{0x30, 0x39, 0x10, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    bytes zero_len = sub_b;
    // Bytes 2 and 3 of a format 4 subtable are its length.
    zero_len[2] = zero_len[3] = 0;
    bytes overlong = cmap_tbl({{0, 3, sub_a}});
    // Skips the 4-byte table header and the 8-byte record to reach the low byte of the subtable's
    // length. The field then says 255, where the two segments take only 32 bytes.
    overlong[4 + 8 + 3] = 0xFF;   // the subtable claims more than the table holds
    bytes few_recs = cmap_tbl({{0, 3, sub_a}});
    // The low byte of the record count. A list of 200 records would need 4 + 200 * 8 = 1604 bytes,
    // far more than the table has, yet the first record is whole and usable.
    few_recs[3] = 200;            // a record list running past the table
    bytes few_mac = cmap_tbl({{1, 0, sub_b}});
    few_mac[3] = 200;             // the same, and no usable record before its end
    struct {
        const char *what;
        bytes cmap;
        std::string last;   // the last line
        bytes sub;          // the subtable carried, when complete
    } cases[] = {
        {"first (0,3) record wins", cmap_tbl({{1, 0, sub_b}, {0, 3, sub_a}, {0, 3, sub_b}}),
         "complete", sub_a},
        {"(3,1) when there is no Unicode record", cmap_tbl({{1, 0, sub_b}, {3, 1, sub_a}}),
         "complete", sub_a},
        {"(0,0) or (0,1) before (3,1)", cmap_tbl({{0, 1, sub_a}, {3, 1, sub_b}}), "complete", sub_a},
        {"(0,3) before an earlier (0,0)", cmap_tbl({{0, 0, sub_b}, {0, 3, sub_a}}), "complete",
         sub_a},
        {"no Unicode record, no Macintosh one of a script converted",
         cmap_tbl({{1, 5, sub_a}, {3, 0, sub_b}}),
         "error : not support cmap format", {}},
        {"zero length field", cmap_tbl({{0, 3, zero_len}}), "error : not support cmap format", {}},
        {"subtable past the table", overlong, "error : broken table[cmap]", {}},
        {"record list past the table: the records inside it", few_recs, "complete", sub_a},
        {"record list past the table, nothing usable inside", few_mac,
         "error : broken table[cmap]", {}},
    };
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac", make_sfnt(font_tables(c.cmap)));
        run_res r = run_gw({"in.mac", "out"}, s.dir);
        EXPECT_EQ(r.last(), c.last) << c.what;
        EXPECT_EQ(r.status, c.last == "complete" ? 0 : 1) << c.what;
        if (c.last != "complete") {
            EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"}) << c.what;
            continue;
        }
        bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        // Version 0 and one record, platform 3 and encoding 1, with its subtable at offset 12. The
        // same header is expected when the input's record was a platform 0 one; the subtable
        // itself follows unchanged.
        bytes want = hex("00 00 00 01 00 03 00 01 00 00 00 0C");
        want.insert(want.end(), c.sub.begin(), c.sub.end());
        EXPECT_EQ(table_of(f, "cmap"), want) << c.what;
    }
}

TEST(ttf_run, failures_leave_no_output_behind)
{
    bytes cut = make_sfnt(font_tables(std_cmap));
    // post is the last table in the file. Its padding is at most 3 bytes, so taking 8 away cuts
    // into the table's own data.
    cut.resize(cut.size() - 8);   // post is cut short by the end of the file
    std::vector<tbl> short_head = font_tables(std_cmap);
    // The adjustment takes bytes 8 to 11 of head, so a table of 10 bytes does not hold all of it.
    for (tbl &t : short_head)
        if (t.tag == "head")
            t.data.resize(10);
    struct {
        const char *what;
        bytes in;
        std::string last;
    } cases[] = {
        {"no head", make_sfnt(without(font_tables(std_cmap), "head")),
         "error : not found table[head]"},
        {"no name", make_sfnt(without(font_tables(std_cmap), "name")),
         "error : not found table[name]"},
        {"no cmap", make_sfnt(base_tables()), "error : not found table[cmap]"},
        {"no post", make_sfnt(without(font_tables(std_cmap), "post")),
         "error : not found table"},
        {"a table cut short", cut, "error : broken table[post]"},
        {"head too short for its checksum adjustment", make_sfnt(short_head),
         "error : broken table[head]"},
        {"no marker", make_sfnt(font_tables(std_cmap), "xyzw"), "error : file is not macttf"},
    };
    for (const auto &c : cases) {
        scratch s;
        // An earlier good output of the same name survives a failed run.
        write_file(s / "in.mac", make_sfnt(font_tables(std_cmap)));
        // The first run must succeed, or there would be no earlier output whose survival the
        // second run could show. Only the input file is replaced between the two runs.
        ASSERT_EQ(run_gw({"in.mac", "out"}, s.dir).last(), "complete");
        bytes good = read_file(s / "out.ttf");
        write_file(s / "in.mac", c.in);
        run_res r = run_gw({"in.mac", "out"}, s.dir);
        EXPECT_EQ(r.last(), c.last) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        // No temporary file may be left either, even where the run fails after some tables have
        // been written.
        EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf"})) << c.what;
        EXPECT_EQ(read_file(s / "out.ttf"), good) << c.what;
    }
}

TEST(ttf_run, a_lookup_never_takes_stale_bytes_for_an_entry)
{
    // The directory claims one entry more than the file holds; the file
    // ends two bytes into it with "po", behind an entry whose tag ends in
    // "st". Pieced together with the stale bytes they would spell "post".
    std::vector<tbl> in = without(font_tables(std_cmap), "post");
    bytes f = make_sfnt(in);
    // Directory entries lie at 12, 28, 44 and so on. Filling up to such a place makes the fake
    // entry below one that a walk through the directory really reaches.
    while ((f.size() - 12) % 16)
        f.push_back(0);
    // Counts the whole 16-byte slots already in the file, plus one for the fake entry and one for
    // the entry that is cut off after two bytes.
    const uint16_t entries = uint16_t((f.size() - 12) / 16 + 2);
    bytes fake;
    // If "po" were read over the start of this entry in the same buffer, the result would be
    // "post" with offset 12 and length 16, a range that lies inside the file. The lookup would
    // then appear to succeed.
    add_str(fake, "xxst");
    add32(fake, 0);
    add32(fake, 12);
    add32(fake, 16);
    f.insert(f.end(), fake.begin(), fake.end());
    add_str(f, "po");
    // The count is bytes 4 and 5 of the header. make_sfnt wrote the real number of tables there,
    // so it is raised only after the entries have been added.
    f[4] = uint8_t(entries >> 8);
    f[5] = uint8_t(entries);
    scratch s;
    write_file(s / "in.mac", f);
    run_res r = run_gw({"in.mac", "out"}, s.dir);
    EXPECT_EQ(r.last(), "error : not found table");
    EXPECT_EQ(r.status, 1);
}

TEST(ttf_run, large_and_empty_tables_and_a_font_behind_other_data)
{
    // A glyf over twice the copy buffer, of odd length, and an empty gasp.
    bytes glyf(9 * 1024 * 1024 + 3);
    // Varied bytes make a block that is lost, repeated or out of place change the comparison; a
    // constant fill would hide it.
    for (size_t i = 0; i < glyf.size(); i++)
        glyf[i] = uint8_t(i * 2654435761u >> 13);
    std::vector<tbl> in = with(font_tables(std_cmap), {{"gasp", {}}});
    for (tbl &t : in)
        if (t.tag == "glyf")
            t.data = glyf;
    scratch s;
    write_file(s / "a.mac", make_sfnt(in));
    // The same font behind 264 bytes of filler. The output must not depend on where the font
    // starts, so the two results are compared byte for byte at the end.
    write_file(s / "b.mac", make_sfnt(in, "true", 256 + 8));
    ASSERT_EQ(run_gw({"a.mac", "a"}, s.dir).last(), "complete");
    ASSERT_EQ(run_gw({"b.mac", "b"}, s.dir).last(), "complete");
    bytes f = read_file(s / "a.ttf");
    check_ttf(f);
    EXPECT_EQ(table_of(f, "glyf"), glyf);
    std::vector<dir_ent> d = dir_of(f);
    // OS/2 and cmap come before gasp, so it is entry 2. An empty table keeps its entry but takes
    // no room: its sum is 0 and the next table has the same offset.
    EXPECT_EQ(d[2].tag, "gasp");
    EXPECT_EQ(d[2].len, 0u);
    EXPECT_EQ(d[2].sum, 0u);
    EXPECT_EQ(d[2].off, d[3].off);
    EXPECT_EQ(read_file(s / "b.ttf"), f);
}

TEST(ttf_run, output_errors)
{
    scratch s;
    std::vector<tbl> in = font_tables(std_cmap);
    // glyf is made much larger than the 100000-byte limit of the second run, so that the output
    // cannot be written in full.
    for (tbl &t : in)
        if (t.tag == "glyf")
            t.data.assign(300000, 7);
    write_file(s / "in.mac", make_sfnt(in));

    // The folder does not exist and is not created, so the run ends when it tries to open the
    // output.
    run_res r = run_gw({"in.mac", "no/such/dir/out"}, s.dir);
    EXPECT_EQ(r.last(), "error : cannot open out-file(ttf)");
    EXPECT_EQ(r.status, 1);

    r = run_gw({"in.mac", "out"}, s.dir, 100000);   // the file system refuses the rest
    EXPECT_EQ(r.last(), "error : cannot write out-file(ttf)");
    EXPECT_EQ(r.status, 1);
    // Covers both runs: neither the refused open nor the write that broke off leaves a file.
    EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"});
}

namespace {
// A bitmap-only face: bhed in place of head, no glyf or loca, one strike.
std::vector<tbl> bitmap_only_tables()
{
    bytes bloc, bdat;
    // One strike of 8 pixels with an index subtable of format 2, where glyphs 3 and 4 share their
    // metrics. Each image is two pixels wide and one high, with ink in a different column.
    make_bitmaps({{8, {{2, 5, 3, 4, {img_of({"#."}, 0, 1, 2, 2), img_of({".#"}, 0, 1, 2, 2)}}}}},
                 bloc, bdat);
    std::vector<tbl> t;
    for (tbl &x : font_tables(std_cmap))
        if (x.tag != "glyf" && x.tag != "loca" && x.tag != "hhea" && x.tag != "hmtx")
            t.push_back(x.tag == "head" ? tbl{"bhed", x.data} : x);
    t.push_back({"bdat", bdat});
    t.push_back({"bloc", bloc});
    // The tables were added at the end of the list, so sorting puts the directory back in tag
    // order.
    std::sort(t.begin(), t.end(), [](const tbl &a, const tbl &b) { return a.tag < b.tag; });
    return t;
}

// The same with a gasp table (version 1, one range: up to 0xFFFF, grid-fit
// and smooth), as bitmap-only faces often carry.
std::vector<tbl> bitmap_only_with_gasp()
{
    std::vector<tbl> t = bitmap_only_tables();
    t.push_back({"gasp", hex("00 01 00 01 FF FF 00 0F")});
    std::sort(t.begin(), t.end(), [](const tbl &a, const tbl &b) { return a.tag < b.tag; });
    return t;
}
}

// A face without outlines gets head from its bhed and a made hhea and hmtx, but no glyf or loca.
// Its messages for missing tables also differ from those of an outline face, as the last check
// shows.
TEST(ttf_run, bitmap_only_faces)
{
    struct {
        const char *what;
        std::vector<tbl> in;
        std::vector<std::string> tags;   // empty: the run fails with last
        std::string last;
        bool be = false;
    } cases[] = {
        {"hhea and hmtx made, no glyf or loca", bitmap_only_tables(),
         {"EBDT", "EBLC", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"},
         "complete"},
        // The bitmaps are all it has: -be keeps them in the .ttf too.
        {"with -be", bitmap_only_tables(),
         {"EBDT", "EBLC", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"},
         "complete", true},
        {"gasp carried", bitmap_only_with_gasp(),
         {"EBDT", "EBLC", "OS/2", "cmap", "gasp", "head", "hhea", "hmtx", "maxp", "name", "post"},
         "complete"},
        // The tables a bitmap-only face lacks name themselves.
        {"no post", without(bitmap_only_tables(), "post"), {}, "error : not found table[post]"},
        {"no maxp", without(bitmap_only_tables(), "maxp"), {}, "error : not found table[maxp]"},
        {"no name", without(bitmap_only_tables(), "name"), {}, "error : not found table[name]"},
    };
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac", make_sfnt(c.in));
        std::vector<std::string> args{"in.mac", "out"};
        if (c.be)
            args.insert(args.begin(), "-be");
        run_res r = run_gw(args, s.dir);
        EXPECT_EQ(r.last(), c.last) << c.what;
        // The strike file is named after its size, 8. It appears only with -be and only when the
        // run succeeds; the bitmaps stay in the .ttf as well.
        EXPECT_EQ(file_exists(s / "out_8"), c.be && !c.tags.empty()) << c.what;
        if (c.tags.empty()) {
            EXPECT_FALSE(file_exists(s / "out.ttf")) << c.what;
            continue;
        }
        bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        EXPECT_EQ(tags_of(f), c.tags) << c.what;
        bytes head = table_of(f, "head"), bhed;
        for (const tbl &t : c.in) {
            if (t.tag == "bhed")
                bhed = t.data;
            if (t.tag == "gasp") {
                EXPECT_EQ(table_of(f, "gasp"), t.data) << c.what;
            }
        }
        std::fill(bhed.begin() + 8, bhed.begin() + 12, 0);
        std::fill(head.begin() + 8, head.begin() + 12, 0);
        EXPECT_EQ(head, bhed) << c.what;   // but for its checksum adjustment
        EXPECT_EQ(table_of(f, "hhea").size(), 36u) << c.what;
    }
    // Any other face keeps the plain message.
    scratch s;
    // This face has a glyf, and the message for its missing post does not name the table, unlike
    // in the bitmap-only row above.
    write_file(s / "in.mac", make_sfnt(without(font_tables(std_cmap), "post")));
    EXPECT_EQ(run_gw({"in.mac", "out"}, s.dir).last(), "error : not found table");
}

TEST(ttf_run, cmap_made_from_macintosh_or_carrying_format_12)
{
    // A format 0 subtable: a 6-byte header with the length 0x106 = 262, then one glyph byte for
    // each of 256 codes. The resize below fills that array with zeros, so codes not set afterwards
    // have no glyph.
    bytes mac0 = hex("00 00 01 06 00 00");
    mac0.resize(262);
    mac0[6 + 0x41] = 7;
    mac0[6 + 0x8E] = 8;   // é
    bytes g12;            // U+10000..U+10002 from glyph 5
    // The words are the format, the length, the language, the number of groups, and then one group
    // of first code, last code and first glyph. The length is 16 + 12 = 28 bytes.
    for (uint32_t v : {0x000C0000u, 28u, 0u, 1u, 0x10000u, 0x10002u, 5u})
        add32(g12, v);
    bytes bad12 = g12;
    // The length is a 32-bit field at bytes 4 to 7, so changing its low byte turns 28 into 255.
    bad12[7] = 0xFF;   // longer than the table
    const bytes sub_a = cmap4({{0x41, 0x5A, 0xFFC3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    bytes mac_cut = cmap_tbl({{1, 0, mac0}});
    // The subtable still claims 262 bytes, but only 261 are left.
    mac_cut.resize(mac_cut.size() - 1);
    struct {
        const char *what;
        bytes cmap;
        bool all;
        std::string line;   // a line the run prints
        bytes head;         // the output cmap's version, count and records
    } cases[] = {
        {"(1,0) made a (3,1) format 4", cmap_tbl({{1, 0, mac0}, {3, 0, sub_a}}), false,
         "cmap converted from Macintosh script 0 (Roman)", hex("00 00 00 01 00 03 00 01 00 00 00 0C")},
        {"(3,10) beside (3,1) with --all-tables", cmap_tbl({{0, 3, sub_a}, {3, 10, g12}}), true,
         "cmap", hex("00 00 00 02 00 03 00 01 00 00 00 14 00 03 00 0A 00 00 00 00")},
        {"a Macintosh map and a (0,4) one with --all-tables", cmap_tbl({{1, 0, mac0}, {0, 4, g12}}),
         true, "cmap converted from Macintosh script 0 (Roman)",
         hex("00 00 00 02 00 03 00 01 00 00 00 14 00 03 00 0A 00 00 00 00")},
        {"no (3,10) without --all-tables", cmap_tbl({{0, 3, sub_a}, {3, 10, g12}}), false, "cmap",
         hex("00 00 00 01 00 03 00 01 00 00 00 0C")},
        {"a broken format 12 subtable is left out with a line",
         cmap_tbl({{0, 3, sub_a}, {3, 10, bad12}}), true,
         "left out the format 12 cmap subtable: it runs past table[cmap]",
         hex("00 00 00 01 00 03 00 01 00 00 00 0C")},
        {"a Macintosh subtable past the table", mac_cut, false, "error : broken table[cmap]", {}},
    };
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac", make_sfnt(font_tables(c.cmap)));
        std::vector<std::string> args{"in.mac", "out"};
        if (c.all)
            args.insert(args.begin(), "--all-tables");
        run_res r = run_gw(args, s.dir);
        EXPECT_TRUE(r.has(c.line)) << c.what;
        // A row without an expected header is one whose run fails; the line checked above is then
        // its error line.
        if (c.head.empty()) {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"}) << c.what;
            continue;
        }
        EXPECT_EQ(r.last(), "complete") << c.what;
        bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        const bytes t = table_of(f, "cmap");
        ASSERT_GE(t.size(), c.head.size()) << c.what;
        bytes head(t.begin(), t.begin() + c.head.size());
        // One record makes a header of 12 bytes and two make 20, so this picks the rows with a
        // format 12 subtable.
        if (c.head.size() > 12) {
            // The (3,10) offset: behind the (3,1) subtable, whose length it gives.
            EXPECT_EQ(at32(t, 16), 20 + at16(t, 22)) << c.what;
            // The second offset depends on the length of the first subtable, so it is checked
            // above by itself and blanked here, as it is in the expected header.
            std::fill(head.end() - 4, head.end(), 0);
            EXPECT_EQ(bytes(t.end() - g12.size(), t.end()), g12) << c.what;
            EXPECT_EQ(t.size(), at32(t, 16) + g12.size()) << c.what;
        }
        EXPECT_EQ(head, c.head) << c.what;
        // In these rows the (3,1) subtable is in format 4 too, whether it was made from the
        // Macintosh map or carried. Byte 8 of the table holds the first record's offset.
        if (c.line != "cmap") {
            // The (3,1) subtable is one made in format 4.
            EXPECT_EQ(at16(t, at32(t, 8)), 4) << c.what;
        }
    }
}

// With --all-tables any four bytes may come out as a tag in a line: a
// newline or a control byte among them would break the line apart.
TEST(ttf_run, all_tables_names_any_tag_in_one_line)
{
    const std::string odd{'\n', 'a', 'b', '\x01'};
    scratch s;
    // The newline sorts below any letter, so this table comes first in the input's directory.
    write_file(s / "in.mac", make_sfnt(with(font_tables(std_cmap), {{odd, bytes(8, 7)}})));
    run_res r = run_gw({"--all-tables", "in.mac", "out"}, s.dir);
    EXPECT_EQ(r.last(), "complete");
    // Each of the two control bytes is printed as a question mark, so the tag still takes four
    // characters.
    EXPECT_TRUE(r.has("copytbl[?ab?]")) << r.out;
    for (const std::string &l : r.lines)
        for (char ch : l)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "in line: " << l;
    // The table itself keeps its own tag.
    EXPECT_EQ(table_of(read_file(s / "out.ttf"), odd), bytes(8, 7));
}

namespace {
// head, hhea and hmtx of a face with the given box, style and line.
std::vector<tbl> face_of(int ymin, int ymax, uint16_t style, int asc, int desc, int gap,
                         const std::vector<uint16_t> &adv, uint16_t glyphs, const bytes &cmap)
{
    // An all-zero table of full length in which only the fields that matter here are set: the
    // version, the magic number, the units per em, the box's lowest and highest y, and the style
    // bits.
    bytes head(54, 0);
    put32(head, 0, 0x00010000);
    put32(head, 12, 0x5F0F3CF5);
    head[18] = 0x08;   // unitsPerEm 2048
    // Stores the low 16 bits, high byte first, so negative values come out in two's complement:
    // -410 becomes FE 66.
    auto put16 = [](bytes &b, size_t at, int v) {
        b[at] = uint8_t(uint16_t(v) >> 8);
        b[at + 1] = uint8_t(v);
    };
    put16(head, 38, ymin);
    put16(head, 42, ymax);
    put16(head, 44, style);
    bytes hhea(36, 0);
    put32(hhea, 0, 0x00010000);
    put16(hhea, 4, asc);
    put16(hhea, 6, desc);
    put16(hhea, 8, gap);
    // The number of advances in hmtx. It has to agree with the entries written below, four bytes
    // each: the advance and a zero side bearing.
    put16(hhea, 34, int(adv.size()));
    bytes hmtx;
    for (uint16_t a : adv) {
        add16(hmtx, a);
        add16(hmtx, 0);
    }
    bytes maxp(6, 0);
    // Version 0.5 of maxp, which is 6 bytes long and has the glyph count as its only other field.
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, glyphs);
    std::vector<tbl> t = font_tables(cmap);
    for (tbl &x : t) {
        if (x.tag == "head")
            x.data = head;
        if (x.tag == "hhea")
            x.data = hhea;
        if (x.tag == "hmtx")
            x.data = hmtx;
        if (x.tag == "maxp")
            x.data = maxp;
    }
    return t;
}

int s16(const bytes &t, size_t at)
{
    return int16_t(at16(t, at));
}

// A name table's records with their strings, in table order.
std::vector<std::tuple<int, int, int, int, std::string>> names_of(const bytes &t)
{
    std::vector<std::tuple<int, int, int, int, std::string>> v;
    const size_t strs = at16(t, 4);
    for (size_t i = 0; i < at16(t, 2); i++) {
        // Records are 12 bytes each and start at byte 6. A string's offset counts from the string
        // storage, whose own place is given at byte 4, so both are added.
        const size_t r = 6 + 12 * i, at = strs + at16(t, r + 10);
        v.emplace_back(at16(t, r), at16(t, r + 2), at16(t, r + 4), at16(t, r + 6),
                       std::string(t.begin() + at, t.begin() + at + at16(t, r + 8)));
    }
    return v;
}
}

// Windows clips what passes usWinAscent and usWinDescent, and groups the
// styles of a family by weight and fsSelection: a face without OS/2 gets
// them from its own head, hhea, hmtx and cmap.
TEST(ttf_run, os2_made_from_the_face)
{
    // Maps the codes to glyphs 1 to 95, which fit a face of 96 glyphs; no code is left out, and
    // the first and last codes stay 0x20 and 0x7E.
    const bytes latin = cmap_run(0x20, 0x7E, 1);
    // The first row's box reaches 1850 where the line stops at 1638, so the box gives the Windows
    // ascent. In the second the line's 1700 and 500 exceed the box's 1500 and 300, so the line
    // does. The average skips the zero advance: 1000 and 600 give 800.
    struct {
        const char *what;
        std::vector<tbl> in;
        int weight, width, sel, win_asc, win_desc, avg, first, last;
    } cases[] = {
        {"a glyph at 1,850 units of a 2,048 em",
         face_of(-420, 1850, 0, 1638, -410, 67, {1000, 600, 0}, 96, latin), 400, 5, 0x40, 1850,
         420, 600 + (1000 - 600) / 2, 0x20, 0x7E},
        {"bold italic, the line outside the box",
         face_of(-300, 1500, 3, 1700, -500, 0, {1200}, 96, latin), 700, 5, 0x21, 1700, 500, 1200,
         0x20, 0x7E},
        {"condensed", face_of(0, 0, 0x20, 0, 0, 0, {500}, 96, latin), 400, 3, 0x40, 0, 0, 500, 0x20,
         0x7E},
        {"extended italic", face_of(0, 0, 0x42, 0, 0, 0, {500}, 96, latin), 400, 7, 0x01, 0, 0, 500,
         0x20, 0x7E},
    };
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac", make_sfnt(c.in));
        run_res r = run_gw({"in.mac", "out"}, s.dir);
        ASSERT_EQ(r.last(), "complete") << c.what;
        const bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        const bytes t = table_of(f, "OS/2");
        ASSERT_EQ(t.size(), 86u) << c.what;
        EXPECT_EQ(at16(t, 0), 1) << c.what;
        EXPECT_EQ(s16(t, 2), c.avg) << c.what;
        EXPECT_EQ(at16(t, 4), c.weight) << c.what;
        EXPECT_EQ(at16(t, 6), c.width) << c.what;
        EXPECT_EQ(at16(t, 62), c.sel) << c.what;
        EXPECT_EQ(at16(t, 64), c.first) << c.what;
        EXPECT_EQ(at16(t, 66), c.last) << c.what;
        const bytes hhea = table_of(f, "hhea");
        // The typographic ascent, descent and gap repeat the line of hhea, so the two tables
        // describe the same line.
        EXPECT_EQ(s16(t, 68), s16(hhea, 4)) << c.what;
        EXPECT_EQ(s16(t, 70), s16(hhea, 6)) << c.what;
        EXPECT_EQ(s16(t, 72), s16(hhea, 8)) << c.what;
        EXPECT_EQ(at16(t, 74), c.win_asc) << c.what;
        EXPECT_EQ(at16(t, 76), c.win_desc) << c.what;
        // An OS/2 of the input is kept byte for byte.
        std::vector<tbl> with_os2 = c.in;
        // 78 bytes is the length of a version 0 table, unlike the 86 of a made one, and the filler
        // matches no default. A table that was rebuilt or extended would differ.
        with_os2.push_back({"OS/2", bytes(78, 0x2A)});
        write_file(s / "in2.mac", make_sfnt(with_os2));
        ASSERT_EQ(run_gw({"in2.mac", "out2"}, s.dir).last(), "complete") << c.what;
        EXPECT_EQ(table_of(read_file(s / "out2.ttf"), "OS/2"), bytes(78, 0x2A)) << c.what;
    }
}

// Windows lists fonts by their platform-3 names.
TEST(ttf_run, windows_names_from_macintosh_ones)
{
    using names = std::vector<name_ent>;
    // Windows names are stored as UTF-16 with the high byte first, so each unit is split by hand
    // whatever the byte order of the host.
    auto u16be = [](const std::u16string &w) {
        std::string s;
        for (char16_t c : w) {
            s += char(c >> 8);
            s += char(c & 0xFF);
        }
        return s;
    };
    // Roman names are converted first, and a Japanese record serves only a name that has no Roman
    // one: Misaki stays name 1 while name 2 comes from Shift-JIS. A lone 0x81 lacks its second
    // byte, so that name gets no Windows record. Made records use language 0x409.
    struct {
        const char *what;
        names in;
        names want;   // the output's records, in order; empty: the input's table
    } cases[] = {
        {"Mac Roman through Apple's table",
         {{1, 0, 0, 4, "Caf\x8E \xC6"}, {1, 0, 0, 1, "Caf\x8E"}},
         {{1, 0, 0, 1, "Caf\x8E"}, {1, 0, 0, 4, "Caf\x8E \xC6"}, {3, 1, 0x409, 1, u16be(u"Caf\u00E9")},
          {3, 1, 0x409, 4, u16be(u"Caf\u00E9 \u2206")}}},
        {"Japanese where a name has no Roman record",
         {{1, 0, 0, 1, "Misaki"}, {1, 1, 11, 1, "\x94\xFC\x8D\xE7"}, {1, 1, 11, 2, "\x95\x57\x8F\x80"}},
         {{1, 0, 0, 1, "Misaki"}, {1, 1, 11, 1, "\x94\xFC\x8D\xE7"}, {1, 1, 11, 2, "\x95\x57\x8F\x80"},
          {3, 1, 0x409, 1, u16be(u"Misaki")}, {3, 1, 0x409, 2, u16be(u"\u6A19\u6E96")}}},
        {"Shift-JIS that does not convert makes no name",
         {{1, 0, 0, 1, "Kit"}, {1, 1, 11, 2, "Bold\x81"}},
         {{1, 0, 0, 1, "Kit"}, {1, 1, 11, 2, "Bold\x81"}, {3, 1, 0x409, 1, u16be(u"Kit")}}},
        {"a face with a Windows record keeps its table",
         {{1, 0, 0, 1, "Kit"}, {3, 1, 0x409, 2, u16be(u"Bold")}}, {}},
        {"nothing to convert", {{1, 2, 0, 1, "Kit"}}, {}},
    };
    for (const auto &c : cases) {
        scratch s;
        std::vector<tbl> in = font_tables(std_cmap);
        for (tbl &t : in)
            if (t.tag == "name")
                t.data = name_tbl(c.in);
        write_file(s / "in.mac", make_sfnt(in));
        run_res r = run_gw({"in.mac", "out"}, s.dir);
        ASSERT_EQ(r.last(), "complete") << c.what;
        const bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        const bytes got = table_of(f, "name");
        // An empty list means the table is to be carried byte for byte, which is stricter than
        // comparing the records.
        if (c.want.empty()) {
            EXPECT_EQ(got, name_tbl(c.in)) << c.what;
            continue;
        }
        // Compares the decoded records and their order, not the bytes, so the strings may be laid
        // out differently in the storage. The first row's input has name 4 before name 1, and the
        // output is expected sorted.
        EXPECT_EQ(names_of(got), names_of(name_tbl(c.want))) << c.what;
    }
}

// OTS, and so every browser, refuses a cmap that names a glyph at or past
// numGlyphs: such codes are left out, with a line for each subtable.
TEST(ttf_run, cmap_codes_naming_glyphs_past_the_face)
{
    // The faces here have 96 glyphs, so 95 is the last. Of the three codes only A, at glyph 7,
    // stays; 200 and 255 are past the end, which gives the count of 2 in the line.
    bytes mac0 = hex("00 00 01 06 00 00");   // format 0: A, B, é to glyphs 7, 200, 255
    mac0.resize(262);
    mac0[6 + 0x41] = 7;
    mac0[6 + 0x42] = 200;
    mac0[6 + 0x8E] = 255;
    // 0x20 + 0xFFE3 wraps to glyph 3. Codes 0x7D and 0x7E reach 96 and 97 and are left out, while
    // 0x7C at glyph 95 is kept.
    const bytes past = cmap4({{0x20, 0x7E, 0xFFE3, 0}, {0xFFFF, 0xFFFF, 1, 0}});   // glyphs 3..97
    // With a delta of 0 the closing segment maps U+FFFF to glyph 65535 instead of 0, so it counts
    // as one code past the face.
    const bytes last_ffff = cmap4({{0x20, 0x21, 0xFFE3, 0}, {0xFFFF, 0xFFFF, 0, 0}});
    bytes g12;   // U+10000..U+10002 from glyph 95: 95 stays, 96 and 97 go
    for (uint32_t v : {0x000C0000u, 28u, 0u, 1u, 0x10000u, 0x10002u, 95u})
        add32(g12, v);
    struct {
        const char *what;
        bytes cmap;
        bool all;
        std::vector<std::string> lines;   // after "cmap"
        std::map<uint32_t, uint16_t> want;   // the (3,1) subtable's map
    } cases[] = {
        {"a Macintosh map", cmap_tbl({{1, 0, mac0}}), false,
         {"cmap converted from Macintosh script 0 (Roman)",
          "cmap: 2 codes name glyphs past the last glyph, left out"},
         {{0x41, 7}}},
        {"a carried format 4", cmap_tbl({{0, 3, past}}), false,
         {"cmap: 2 codes name glyphs past the last glyph, left out"}, {}},
        {"a closing segment mapping U+FFFF to glyph 65535", cmap_tbl({{0, 3, last_ffff}}), false,
         {"cmap: 1 codes name glyphs past the last glyph, left out"}, {{0x20, 3}, {0x21, 4}}},
        {"and a format 12 beside it", cmap_tbl({{0, 3, last_ffff}, {3, 10, g12}}), true,
         {"cmap: 1 codes name glyphs past the last glyph, left out",
          "cmap: 2 codes name glyphs past the last glyph, left out"},
         {{0x20, 3}, {0x21, 4}}},
        {"a sound map is carried as it is",
         cmap_tbl({{0, 3, cmap4({{0x20, 0x7C, 0xFFE3, 0}, {0xFFFF, 0xFFFF, 1, 0}})}}), false, {},
         {}},
    };
    // Fills in the long map for row 1, the carried format 4: code 0x20 is 32, and 32 - 29 is glyph
    // 3. Row 4, the sound map, has the same codes. Both rows are addressed by position.
    for (uint32_t c = 0x20; c <= 0x7C; c++)
        cases[1].want[c] = uint16_t(c - 29);
    cases[4].want = cases[1].want;
    for (const auto &c : cases) {
        scratch s;
        write_file(s / "in.mac",
                   make_sfnt(face_of(0, 0, 0, 0, 0, 0, {500}, 96, c.cmap)));
        std::vector<std::string> args{"in.mac", "out"};
        if (c.all)
            args.insert(args.begin(), "--all-tables");
        run_res r = run_gw(args, s.dir);
        ASSERT_EQ(r.last(), "complete") << c.what;
        const auto at = std::find(r.lines.begin(), r.lines.end(), "cmap");
        ASSERT_NE(at, r.lines.end()) << c.what;
        std::vector<std::string> after;
        // Collects the lines that directly follow the plain "cmap" line and start with that word,
        // up to the first other line. A message too many, or in the wrong order, then fails the
        // comparison.
        for (auto it = at + 1; it != r.lines.end() && it->rfind("cmap", 0) == 0; ++it)
            after.push_back(*it);
        EXPECT_EQ(after, c.lines) << c.what;
        const bytes f = read_file(s / "out.ttf");
        check_ttf(f);
        const bytes t = table_of(f, "cmap");
        // The first record's offset is at byte 8 of the table, and the subtable's length is 2
        // bytes into it. This cuts out the (3,1) subtable alone, without a format 12 one behind
        // it.
        const bytes sub(t.begin() + at32(t, 8), t.begin() + at32(t, 8) + at16(t, at32(t, 8) + 2));
        std::map<uint32_t, uint16_t> got;
        // Glyph 0 means that a code has no glyph, so such codes stay out of the map; a code
        // removed by the converter then looks the same as one not mapped at all.
        walk_fmt4(rdr{sub.data(), sub.size()}, 0, [&](uint32_t code, uint16_t g) {
            if (g)
                got[code] = g;
        });
        EXPECT_EQ(got, c.want) << c.what;
        // No message means that nothing was left out, and the subtable must then equal the input's
        // byte for byte and not just map the same codes.
        if (c.lines.empty()) {
            EXPECT_EQ(sub, at16(c.cmap, 2) ? bytes(c.cmap.begin() + at32(c.cmap, 8), c.cmap.end())
                                           : bytes{})
                << c.what;
        }
        if (c.all) {
            // The second record's offset is at byte 16, and its subtable runs to the end of the
            // table. Its length of 28 is the 16-byte header and one group, whose first and last
            // codes are at bytes 16 and 20.
            const bytes w(t.begin() + at32(t, 16), t.end());
            EXPECT_EQ(w.size(), 28u) << c.what;
            EXPECT_EQ(at32(w, 20), 0x10000u) << c.what;   // the group keeps U+10000 alone
            EXPECT_EQ(at32(w, 16), 0x10000u) << c.what;
        }
    }
}
