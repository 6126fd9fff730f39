// End-to-end runs of the converter on packed fonts: the bytes of the
// TrueType output, the lines printed and the exit status.
#include <gtest/gtest.h>
#include <map>
#include <sys/xattr.h>
#include "support/font_kit.h"
#include "support/run_bin.h"

namespace {
// One directory record; off counts from the start of the file and len leaves out the padding.
struct dir_ent {
    std::string tag;
    uint32_t sum, off, len;
};

// Returns the 16-byte records behind the 12-byte header in file order, unsorted, so that check_ttf
// can test the order and the tests can pick a table by its position.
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

// Gives a copy of the table without its padding. A missing tag marks the test as failed but lets
// it run on with an empty table.
bytes table_of(const bytes &f, const std::string &tag)
{
    for (const dir_ent &e : dir_of(f))
        if (e.tag == tag)
            return bytes(f.begin() + e.off, f.begin() + e.off + e.len);
    ADD_FAILURE() << "no table " << tag;
    return {};
}

// Adds up big-endian words modulo 2^32, separately from the converter's sumB32, so the checks do
// not lean on the code they test. Bytes past the last whole word are not counted; callers pass
// padded lengths.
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
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(at32(f, 0), 0x00010000u);
    std::vector<dir_ent> d = dir_of(f);
    // The offset the next table must have; with ten tables the first one starts at 12 + 160 = 172.
    size_t pos = 12 + 16 * d.size();
    for (size_t i = 0; i < d.size(); i++) {
        const dir_ent &e = d[i];
        if (i) {
            // Strictly less, so a tag entered twice fails as well as one out of order.
            EXPECT_LT(d[i - 1].tag, e.tag);
        }
        EXPECT_EQ(e.off, pos) << e.tag;
        size_t padded = (e.len + 3) & ~size_t(3);
        // This has to stop the check before the loops below read the padding and the words, which
        // would otherwise run past the end of f.
        ASSERT_LE(e.off + padded, f.size()) << e.tag;
        for (size_t k = e.off + e.len; k < e.off + padded; k++)
            EXPECT_EQ(f[k], 0) << "padding of " << e.tag;
        uint32_t s = word_sum(f, e.off, padded);
        // Taking the adjustment word off the sum modulo 2^32 gives the same result as summing with
        // zeros in its place.
        if (e.tag == "head")
            s -= at32(f, e.off + 8);
        EXPECT_EQ(e.sum, s) << e.tag;
        pos += padded;
    }
    // Nothing may follow the last table's padding.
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

const bytes std_cmap = cmap_run(0x20, 0x7E, 3);

// Puts each added table in front of the first one whose tag is not smaller, so a list in tag order
// stays in order whatever the order of the additions: kern given after vmtx still lands ahead of
// loca.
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

std::vector<tbl> without(std::vector<tbl> t, const std::string &tag)
{
    std::erase_if(t, [&](const tbl &x) { return x.tag == tag; });
    return t;
}

bytes empty_bitmaps_bloc()
{
    bytes bloc, bdat;
    make_bitmaps({}, bloc, bdat);
    return bloc;
}
}

TEST(ttf_run, minimal_font_converts_with_the_default_os2)
{
    scratch s;
    std::vector<tbl> in = font_tables(std_cmap);
    write_file(s / "in.mac", make_sfnt(in));
    run_res r = run_gw({"in.mac", "out"}, s.dir);
    EXPECT_EQ(r.status, 0);
    // The run handles the tables in tag order and ends with the index and the file's sum, which
    // covers the index too. The input has no OS/2, so that table is made; the lines with copytbl
    // name tables copied as they stand.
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
    EXPECT_EQ(d[0].off, 172u);
    EXPECT_EQ(d[0].len, 86u);
    EXPECT_EQ(d[0].sum, 0x0E7208DBu);
    for (const tbl &t : in) {
        bytes got = table_of(f, t.tag);
        // The cmap is wrapped anew around one subtable, so it differs from the input; cmap_rewrap
        // checks its bytes.
        if (t.tag == "cmap")
            continue;
        if (t.tag == "head") {
            EXPECT_EQ(got.size(), 54u);
            // The adjustment belongs to the file around the table, so it differs between input and
            // output; with it zeroed on both sides the rest of head must match.
            std::fill(got.begin() + 8, got.begin() + 12, 0);
            bytes want = t.data;
            std::fill(want.begin() + 8, want.begin() + 12, 0);
            EXPECT_EQ(got, want);
        } else {
            EXPECT_EQ(got, t.data) << t.tag;
        }
    }
    // The whole listing is compared, so a temporary file left behind would fail the test too.
    EXPECT_EQ(s.files(), (std::vector<std::string>{"in.mac", "out.ttf"}));

    char type[64] = {};
    // The attribute comes last because a file system without such attributes skips the rest of the
    // test, and by then the font itself has been checked. The value is built from the returned
    // count, as it need not end in a null.
    ssize_t n = getxattr((s / "out.ttf").c_str(), "user.mime_type", type, sizeof type);
    if (n < 0 && errno == ENOTSUP)
        GTEST_SKIP() << "no extended attributes on this file system";
    EXPECT_EQ(std::string(type, n > 0 ? size_t(n) : 0), "application/x-truetype");
}

TEST(ttf_run, table_plan)
{
    bytes bloc = empty_bitmaps_bloc();
    bytes bdat = {0, 2, 0, 0};
    // These contents need not make sense as tables, since they are only expected to come through
    // unchanged. Each has its own fill byte or bytes, so data placed under the wrong tag shows.
    tbl os2{"OS/2", bytes(96, 0x33)}, gasp{"gasp", hex("00 01 00 01 FF FF 00 0F")},
        vhea{"vhea", bytes(36, 0x44)}, vmtx{"vmtx", bytes(8, 0x55)}, kern{"kern", bytes(20, 1)};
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
    };
    // Both indexes go by position: case 4 is the one with vmtx and kern, and its tag 6 is kern,
    // behind OS/2, cmap, glyf, head, hhea and hmtx. A case or a tag added ahead of them shifts
    // these numbers.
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
        // The directory has to be sized for the tables really written, not for those in the input:
        // 15 tags put the first table at 252, and 13 with -be at 220.
        EXPECT_EQ(dir_of(f)[0].off, 12 + 16 * c.tags.size()) << c.what;
        for (const tbl &t : c.in) {
            // The bitmap tables change only their names on the way out, so their bytes are looked
            // up under the new tag and compared with the old data.
            std::string out_tag = t.tag == "bdat" ? "EBDT" : t.tag == "bloc" ? "EBLC" : t.tag;
            bool planned = std::count(c.tags.begin(), c.tags.end(), out_tag);
            // cmap and head are left out because the converter rewrites them, and a table outside
            // the plan has no output to compare.
            if (planned && t.tag != "cmap" && t.tag != "head") {
                EXPECT_EQ(table_of(f, out_tag), t.data) << c.what << " " << t.tag;
            }
        }
    }
}

TEST(ttf_run, cmap_rewrap)
{
    // The delta is added modulo 65536, so 0x41 + 0xFFC3 gives glyph 4. The second segment is the
    // closing one that format 4 requires. In the cases that complete, sub_a is the right choice
    // and sub_b, where it occurs, the wrong one.
    const bytes sub_a = cmap4({{0x41, 0x5A, 0xFFC3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    const bytes sub_b = cmap4({{0x30, 0x39, 0x10, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    bytes zero_len = sub_b;
    // Bytes 2 and 3 of a format 4 subtable are its length.
    zero_len[2] = zero_len[3] = 0;
    // Behind the 4-byte header and one 8-byte record the subtable starts at 12, so byte 15 is the
    // low byte of its length, which now reads 255.
    bytes overlong = cmap_tbl({{0, 3, sub_a}});
    overlong[4 + 8 + 3] = 0xFF;   // the subtable claims more than the table holds
    // Byte 3 is the low byte of the record count. 200 records would take 4 + 8 * 200 = 1604 bytes,
    // far more than the table has, yet its first record is genuine and must still be found.
    bytes few_recs = cmap_tbl({{0, 3, sub_a}});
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
        // Whichever record the subtable came from, it goes out under a single (3,1) record, with
        // offset 12 for the 4-byte header and that one 8-byte record.
        bytes want = hex("00 00 00 01 00 03 00 01 00 00 00 0C");
        want.insert(want.end(), c.sub.begin(), c.sub.end());
        EXPECT_EQ(table_of(f, "cmap"), want) << c.what;
    }
}

TEST(ttf_run, failures_leave_no_output_behind)
{
    bytes cut = make_sfnt(font_tables(std_cmap));
    cut.resize(cut.size() - 8);   // post is cut short by the end of the file
    // The adjustment takes up bytes 8 to 11 of head, so a table of 10 bytes ends in the middle of
    // it.
    std::vector<tbl> short_head = font_tables(std_cmap);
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
        // The failing run below uses the same output name, so there must be a good file for it to
        // spare; without one the comparison at the end would prove nothing.
        ASSERT_EQ(run_gw({"in.mac", "out"}, s.dir).last(), "complete");
        bytes good = read_file(s / "out.ttf");
        write_file(s / "in.mac", c.in);
        run_res r = run_gw({"in.mac", "out"}, s.dir);
        EXPECT_EQ(r.last(), c.last) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        // The exact listing also rules out a half-written file under another name.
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
    // Entries are 16 bytes from offset 12 on, so the file is filled up until an entry boundary
    // falls on its end and the bytes added next are read as entries.
    while ((f.size() - 12) % 16)
        f.push_back(0);
    // One entry for the complete fake record and one for the two bytes of the next, on top of the
    // slots the file already fills.
    const uint16_t entries = uint16_t((f.size() - 12) / 16 + 2);
    bytes fake;
    // If the next read put "po" over the first two bytes of a reused buffer, the "st" of this tag
    // would remain behind it and the two would make "post".
    add_str(fake, "xxst");
    add32(fake, 0);
    // Offset 12 and length 16 lie inside the file, so a pieced-together entry that kept these
    // stale values would pass as a usable table and the run would not fail as expected.
    add32(fake, 12);
    add32(fake, 16);
    f.insert(f.end(), fake.begin(), fake.end());
    add_str(f, "po");
    // The table count is big-endian, in bytes 4 and 5 of the header.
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
    // The bytes vary with their position, so a copy that slips by a byte shows, which it would not
    // in a constant fill.
    for (size_t i = 0; i < glyf.size(); i++)
        glyf[i] = uint8_t(i * 2654435761u >> 13);
    std::vector<tbl> in = with(font_tables(std_cmap), {{"gasp", {}}});
    for (tbl &t : in)
        if (t.tag == "glyf")
            t.data = glyf;
    scratch s;
    write_file(s / "a.mac", make_sfnt(in));
    write_file(s / "b.mac", make_sfnt(in, "true", 256 + 8));
    ASSERT_EQ(run_gw({"a.mac", "a"}, s.dir).last(), "complete");
    ASSERT_EQ(run_gw({"b.mac", "b"}, s.dir).last(), "complete");
    bytes f = read_file(s / "a.ttf");
    check_ttf(f);
    // The length is 3 more than a multiple of four, so one byte of padding follows in the file;
    // table_of leaves it out and check_ttf has checked that it is zero.
    EXPECT_EQ(table_of(f, "glyf"), glyf);
    std::vector<dir_ent> d = dir_of(f);
    EXPECT_EQ(d[2].tag, "gasp");
    EXPECT_EQ(d[2].len, 0u);
    EXPECT_EQ(d[2].sum, 0u);
    // An empty table keeps its directory entry but takes no room, so it shares its offset with the
    // glyf behind it.
    EXPECT_EQ(d[2].off, d[3].off);
    // Where the font starts within its input must leave no trace in the output: both files have to
    // be the same byte for byte.
    EXPECT_EQ(read_file(s / "b.ttf"), f);
}

TEST(ttf_run, output_errors)
{
    scratch s;
    std::vector<tbl> in = font_tables(std_cmap);
    // The glyf alone is three times the 100000 bytes allowed in the second run, so writing is
    // bound to fail partway, after the output was opened.
    for (tbl &t : in)
        if (t.tag == "glyf")
            t.data.assign(300000, 7);
    write_file(s / "in.mac", make_sfnt(in));

    run_res r = run_gw({"in.mac", "no/such/dir/out"}, s.dir);
    EXPECT_EQ(r.last(), "error : cannot open out-file(ttf)");
    EXPECT_EQ(r.status, 1);

    r = run_gw({"in.mac", "out"}, s.dir, 100000);   // the file system refuses the rest
    EXPECT_EQ(r.last(), "error : cannot write out-file(ttf)");
    EXPECT_EQ(r.status, 1);
    // This covers both runs: the partly written output has been removed.
    EXPECT_EQ(s.files(), std::vector<std::string>{"in.mac"});
}

namespace {
// A bitmap-only face: bhed in place of head, no glyf or loca, one strike.
std::vector<tbl> bitmap_only_tables()
{
    bytes bloc, bdat;
    make_bitmaps({{8, {{2, 5, 3, 4, {img_of({"#."}, 0, 1, 2, 2), img_of({".#"}, 0, 1, 2, 2)}}}}},
                 bloc, bdat);
    std::vector<tbl> t;
    // The head bytes move to bhed unchanged, which is what lets bitmap_only_faces compare the
    // output's head with them. hhea and hmtx go as well, so the converter has to make its own.
    for (tbl &x : font_tables(std_cmap))
        if (x.tag != "glyf" && x.tag != "loca" && x.tag != "hhea" && x.tag != "hmtx")
            t.push_back(x.tag == "head" ? tbl{"bhed", x.data} : x);
    t.push_back({"bdat", bdat});
    t.push_back({"bloc", bloc});
    // bhed stands where head was and the bitmap tables were added at the end, so the list has to
    // be put back in tag order.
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
        // The separate strike file, named after the size 8 given to make_bitmaps, appears only
        // with -be and only when the run succeeds; the .ttf keeps its bitmaps in either case.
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
        // Zeroing the adjustment on both sides leaves the fields that must come over from bhed
        // unchanged.
        std::fill(bhed.begin() + 8, bhed.begin() + 12, 0);
        std::fill(head.begin() + 8, head.begin() + 12, 0);
        EXPECT_EQ(head, bhed) << c.what;   // but for its checksum adjustment
        // The input has no hhea, so this one was made; 36 bytes is the fixed size of that table.
        EXPECT_EQ(table_of(f, "hhea").size(), 36u) << c.what;
    }
    // Any other face keeps the plain message.
    scratch s;
    write_file(s / "in.mac", make_sfnt(without(font_tables(std_cmap), "post")));
    EXPECT_EQ(run_gw({"in.mac", "out"}, s.dir).last(), "error : not found table");
}

TEST(ttf_run, cmap_made_from_macintosh_or_carrying_format_12)
{
    // A format 0 subtable: its length field, 0x0106, is 262, that is 6 bytes of header and one
    // glyph byte for each of 256 codes. That is why a code's glyph is set at 6 + code.
    bytes mac0 = hex("00 00 01 06 00 00");
    mac0.resize(262);
    mac0[6 + 0x41] = 7;
    mac0[6 + 0x8E] = 8;   // é
    bytes g12;            // U+10000..U+10002 from glyph 5
    // The first word holds the format, 12, and a reserved zero. Then come the length, 28 (16 of
    // header and 12 for one group), the language, the group count and the group itself.
    for (uint32_t v : {0x000C0000u, 28u, 0u, 1u, 0x10000u, 0x10002u, 5u})
        add32(g12, v);
    bytes bad12 = g12;
    // Byte 7 is the low byte of the 32-bit length, so 28 turns into 255.
    bad12[7] = 0xFF;   // longer than the table
    const bytes sub_a = cmap4({{0x41, 0x5A, 0xFFC3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    bytes mac_cut = cmap_tbl({{1, 0, mac0}});
    // One byte less is enough: the subtable starts at 12 and claims 262 bytes, but the table now
    // ends at 273 instead of 274.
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
        // The line is looked for anywhere in the output, since in the cases that succeed
        // "complete" comes after it.
        EXPECT_TRUE(r.has(c.line)) << c.what;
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
        // More than 12 bytes means two records, which end at 20, where the (3,1) subtable starts
        // with its length at 22. A subtable of 32 bytes, such as sub_a, puts the format 12 one at
        // 52.
        if (c.head.size() > 12) {
            // The (3,10) offset: behind the (3,1) subtable, whose length it gives.
            EXPECT_EQ(at32(t, 16), 20 + at16(t, 22)) << c.what;
            // The expected headers hold zero for this offset, because it depends on how long the
            // (3,1) subtable came out; it was checked just above.
            std::fill(head.end() - 4, head.end(), 0);
            EXPECT_EQ(bytes(t.end() - g12.size(), t.end()), g12) << c.what;
            // The format 12 subtable goes out unchanged as the last thing in the table, with
            // nothing behind it.
            EXPECT_EQ(t.size(), at32(t, 16) + g12.size()) << c.what;
        }
        EXPECT_EQ(head, c.head) << c.what;
        // The case with the broken format 12 subtable comes through here too; its (3,1) subtable
        // is sub_a, which is in format 4 already.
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
    // The newline and the 0x01 must each be printed as a question mark, while the letters between
    // them stay.
    const std::string odd{'\n', 'a', 'b', '\x01'};
    scratch s;
    write_file(s / "in.mac", make_sfnt(with(font_tables(std_cmap), {{odd, bytes(8, 7)}})));
    run_res r = run_gw({"--all-tables", "in.mac", "out"}, s.dir);
    EXPECT_EQ(r.last(), "complete");
    EXPECT_TRUE(r.has("copytbl[?ab?]")) << r.out;
    // Every line is looked at, not just the one for this table. The two bounds together also
    // reject bytes from 0x80 up, whether char is signed or not.
    for (const std::string &l : r.lines)
        for (char ch : l)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "in line: " << l;
    // The table itself keeps its own tag.
    EXPECT_EQ(table_of(read_file(s / "out.ttf"), odd), bytes(8, 7));
}
