/*
 * Builds font containers with known contents, runs find_faces on them and compares the faces and
 * resource forks it lists, with their offsets and the path of containers that leads to them. Most
 * tables hold cont_case rows that go through check(), which also reads back the version word at
 * the offset reported. Offsets count from the start of the input, except for BinHex, where they
 * count in the decoded stream that the face_set owns until drop_faces or the next search. Broken
 * BinHex ends in a quit instead of a result, and a last test covers the conversion of Mac Roman
 * names to UTF-8.
 */
#include "container/face.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include "base/quit.h"
#include "container/cont_kit.h"
#include "platform/mac_roman.h"

namespace {
const uint32_t k_true = tag_of("true");

// A three-face suitcase: the sfnt data in the order Bold, Oblique, Regular,
// their IDs the other way round, and a FOND naming them.
std::vector<rsrc> suitcase()
{
    // make_fork sorts the references by ID, so the map lists 128, 129, 130 while the data lies as
    // 129, 130, 128. A finder that follows the map alone gives the wrong face order.
    return {
        {"FOND", 128, bytes(70, 0x22), "DejaVu Sans"},
        {"sfnt", 129, tiny_sfnt("true", 2), "DejaVu Sans Bold"},
        {"sfnt", 130, tiny_sfnt("true", 3), "DejaVu Sans Oblique"},
        {"sfnt", 128, tiny_sfnt("true", 1), "DejaVu Sans"},
    };
}

// A vers whose text holds "true" on a multiple of 4 in the fork (where the
// old scan would stop), a 66-byte FOND, then the sfnt at 2 mod 4.
std::vector<rsrc> classic()
{
    // version 1.0 final, region 0, then the short and long version strings
    bytes vers = {0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 4};
    // The 7 bytes before this string, its 4 characters and the next length byte put the long
    // string at 12, and "true" 4 further on at 16.
    add_str(vers, "1.00");
    vers.push_back(16);
    add_str(vers, "1.0 true type v1");
    return {{"vers", 1, vers}, {"FOND", 256, bytes(66, 0x22), "Geneva"},
            {"sfnt", 20002, tiny_sfnt(), "Geneva Bold"}};
}

// dir_off is where the table directory lies and base is what its table offsets count from. They
// are equal for a lone sfnt but differ in a collection, whose tables count from the start of the
// collection.
struct want_face {
    std::string place;
    uint64_t dir_off, base;
    uint32_t version;
};
struct want_fork {
    uint64_t off, len;
    std::string place;
};

// recognised and outer speak of the container alone: a sound container without a font in it is
// recognised and has no faces.
struct cont_case {
    std::string what;
    bytes b;
    bool recognised;
    std::string outer;
    std::vector<want_face> faces;
    std::vector<want_fork> forks;
};

void check(const cont_case &c)
{
    tmp_inp in(c.b);
    face_set s;
    find_faces(in.f, s);
    EXPECT_EQ(s.recognised, c.recognised) << c.what;
    EXPECT_EQ(s.what, c.outer) << c.what;
    // A failed ASSERT leaves this function only, so the caller's loop still runs its other cases;
    // it also keeps the loop below from indexing past the faces found.
    ASSERT_EQ(s.faces.size(), c.faces.size()) << c.what;
    for (size_t i = 0; i < c.faces.size(); i++) {
        const face &f = s.faces[i];
        const want_face &w = c.faces[i];
        EXPECT_EQ(f.place, w.place) << c.what;
        EXPECT_EQ(f.dir_off, w.dir_off) << c.what << ": " << w.place;
        EXPECT_EQ(f.base, w.base) << c.what << ": " << w.place;
        EXPECT_EQ(f.version, w.version) << c.what << ": " << w.place;
        unsigned char v[4];
        // Reads through s.in and not the input file, because for BinHex the offsets are only good
        // in the decoded stream.
        ASSERT_TRUE(inp_read(s.in, f.dir_off, 4, v)) << c.what;
        EXPECT_EQ(at32(bytes(v, v + 4), 0), f.version) << c.what << ": " << w.place;
    }
    ASSERT_EQ(s.forks.size(), c.forks.size()) << c.what;
    for (size_t i = 0; i < c.forks.size(); i++) {
        EXPECT_EQ(s.forks[i].off, c.forks[i].off) << c.what;
        EXPECT_EQ(s.forks[i].len, c.forks[i].len) << c.what;
        EXPECT_EQ(s.forks[i].place, c.forks[i].place) << c.what;
    }
    drop_faces(s);
}

// The faces of suitcase() or classic() in a fork at off, behind pre.
std::vector<want_face> suitcase_faces(const std::string &pre, uint64_t off)
{
    // Builds the fork again to learn its offsets; they hold for a dfont too, since that flag
    // changes only the header copy in the map. at[0] is the FOND and gives no face. The Bold sfnt
    // follows 256 bytes of header, 4 + 70 of FOND and its own 4-byte length, so at[1] is 334, or
    // 462 in a fork at 128.
    const fork_img fk = make_fork(suitcase());
    return {{pre + " > sfnt id 129 'DejaVu Sans Bold'", off + fk.at[1], off + fk.at[1], k_true},
            {pre + " > sfnt id 130 'DejaVu Sans Oblique'", off + fk.at[2], off + fk.at[2], k_true},
            {pre + " > sfnt id 128 'DejaVu Sans'", off + fk.at[3], off + fk.at[3], k_true}};
}
}

TEST(find_faces, bare_sfnts_and_collections)
{
    const bytes two = make_ttc({tiny_sfnt(k_v1, 1), tiny_sfnt("true", 2)});
    bytes huge = two;
    // The face count sits at 8. Three million faces would need 12 million bytes of offsets, far
    // more than the file has, so the count must be held against the file size.
    put32(huge, 8, 3000000);
    bytes twice = two;   // both offsets name the first directory: one face
    // The offsets start at 12, 4 bytes each, so 16 is the second face's.
    put32(twice, 16, at32(two, 12));
    bytes cut = tiny_sfnt();   // two tables: a 44-byte directory
    cut.resize(30);
    const cont_case cases[] = {
        {"true", tiny_sfnt("true"), true, "sfnt", {{"sfnt", 0, 0, k_true}}, {}},
        {"1.0", tiny_sfnt(k_v1), true, "sfnt", {{"sfnt", 0, 0, 0x00010000}}, {}},
        {"OTTO, listed for the run to refuse", tiny_sfnt("OTTO"), true, "sfnt",
         {{"sfnt", 0, 0, tag_of("OTTO")}}, {}},
        {"typ1", tiny_sfnt("typ1"), true, "sfnt", {{"sfnt", 0, 0, tag_of("typ1")}}, {}},
        {"an unknown version", tiny_sfnt("ABCD"), false, "", {}, {}},
        {"no tables", make_sfnt({}, "true"), false, "", {}, {}},
        {"directory past the end", cut, false, "", {}, {}},
        {"collection", two, true, "TrueType collection",
         {{"TrueType collection > face 0", at32(two, 12), 0, 0x00010000},
          {"TrueType collection > face 1", at32(two, 16), 0, k_true}},
         {}},
        {"collection naming one directory twice", twice, true, "TrueType collection",
         {{"TrueType collection > face 0", at32(two, 12), 0, 0x00010000}}, {}},
        {"collection of 3 million faces", huge, false, "", {}, {}},
        {"empty file", {}, false, "", {}, {}},
        {"text", text_bytes("hello, world\n"), false, "", {}, {}},
    };
    for (const auto &c : cases)
        check(c);
}

TEST(find_faces, resource_forks_and_dfonts)
{
    const fork_img dfont = make_fork(suitcase(), true);
    const fork_img old = make_fork(classic());
    // The vers data starts at 256 + 4 = 260 and its "true" at 276, a multiple of 4; the sfnt
    // starts at 362, which is 2 mod 4. These checks keep the case meaningful if the fork's
    // contents change.
    ASSERT_EQ(old.at[2] % 4, 2u);
    ASSERT_EQ((old.at[0] + 16) % 4, 0u);   // where "true" lies in the vers
    std::vector<rsrc> stub = suitcase();
    // Inserted as the third resource, it moves the later two up by one, which is why the expected
    // faces use at[1], at[3] and at[4].
    stub.insert(stub.begin() + 2, {"sfnt", 131, bytes(8, 0)});   // too short for a directory
    const fork_img with_stub = make_fork(stub, true);
    const fork_img bitmaps = make_fork({{"FOND", 128, bytes(66, 0)}, {"NFNT", 1, bytes(40, 1)}});
    fork_img outside = make_fork(suitcase(), true);
    // Bytes 4 to 7 of the fork header hold the map offset; set to the fork's size, it leaves no
    // room for a map.
    put32(outside.b, 4, uint32_t(outside.b.size()));
    fork_img loop = make_fork(suitcase(), true);
    // The type list is a 2-byte count and 8-byte entries, so this skips the count, the FOND entry
    // and 6 bytes of the sfnt entry to reach its reference offset. Zero makes the sfnt references
    // start at the type list itself.
    put16(loop.b, loop.type_list + 2 + 8 + 6, 0);
    const cont_case cases[] = {
        {"three faces in data order", dfont.b, true, "dfont", suitcase_faces("dfont", 0),
         {{0, dfont.b.size(), "dfont"}}},
        {"an sfnt at 2 mod 4 behind a vers saying true", old.b, true, "dfont",
         {{"dfont > sfnt id 20002 'Geneva Bold'", old.at[2], old.at[2], k_true}},
         {{0, old.b.size(), "dfont"}}},
        {"an sfnt resource too short for its directory is no face", with_stub.b, true, "dfont",
         {{"dfont > sfnt id 129 'DejaVu Sans Bold'", with_stub.at[1], with_stub.at[1], k_true},
          {"dfont > sfnt id 130 'DejaVu Sans Oblique'", with_stub.at[3], with_stub.at[3], k_true},
          {"dfont > sfnt id 128 'DejaVu Sans'", with_stub.at[4], with_stub.at[4], k_true}},
         {{0, with_stub.b.size(), "dfont"}}},
        {"a fork of bitmap fonts only", bitmaps.b, true, "dfont", {},
         {{0, bitmaps.b.size(), "dfont"}}},
        {"map pointing outside", outside.b, false, "", {}, {}},
        {"type list looping", loop.b, false, "", {}, {}},
    };
    for (const auto &c : cases)
        check(c);
}

TEST(find_faces, macbinary)
{
    const bytes fk = make_fork(suitcase()).b;
    const bytes df = make_fork({{"sfnt", 128, tiny_sfnt(k_v1)}}, true).b;
    const bytes two = make_ttc({tiny_sfnt(k_v1, 1), tiny_sfnt("true", 2)});
    // The header takes 128 bytes and the data fork is padded to a multiple of 128, so this is
    // where a resource fork behind it begins.
    const uint64_t after_sfnt = 128 + ((tiny_sfnt().size() + 127) & ~size_t(127));
    bytes bad_crc = make_macbin("Suitcase", {}, fk, 2);
    // Spoils the header CRC. The file must then be refused outright, not taken for MacBinary I,
    // which has no CRC to check.
    bad_crc[124] ^= 0xFF;
    std::vector<want_face> data_then_rsrc = {{"MacBinary III > data fork > sfnt", 128, 128, k_true}};
    for (const want_face &w : suitcase_faces("MacBinary III > resource fork", after_sfnt))
        data_then_rsrc.push_back(w);
    // Only resource forks and dfonts go into the fork list: the bare sfnt and the collection in a
    // data fork add faces but no fork. In the dfont case 260 is the 256-byte fork header plus the
    // resource's 4-byte length.
    const cont_case cases[] = {
        {"II, a suitcase", make_macbin("Suitcase", {}, fk, 2), true, "MacBinary II",
         suitcase_faces("MacBinary II > resource fork", 128),
         {{128, fk.size(), "MacBinary II > resource fork"}}},
        {"I, a suitcase", make_macbin("Suitcase", {}, fk, 1), true, "MacBinary I",
         suitcase_faces("MacBinary I > resource fork", 128),
         {{128, fk.size(), "MacBinary I > resource fork"}}},
        {"III, an sfnt and a suitcase", make_macbin("Font", tiny_sfnt(), fk, 3), true,
         "MacBinary III", data_then_rsrc,
         {{after_sfnt, fk.size(), "MacBinary III > resource fork"}}},
        {"I, a dfont", make_macbin("Font.dfont", df, {}, 1), true, "MacBinary I",
         {{"MacBinary I > data fork > dfont > sfnt id 128", 128 + 260, 128 + 260, 0x00010000}},
         {{128, df.size(), "MacBinary I > data fork > dfont"}}},
        {"II, a collection", make_macbin("Fonts.ttc", two, {}, 2), true, "MacBinary II",
         {{"MacBinary II > data fork > TrueType collection > face 0", 128 + at32(two, 12), 128,
           0x00010000},
          {"MacBinary II > data fork > TrueType collection > face 1", 128 + at32(two, 16), 128,
           k_true}},
         {}},
        {"II with a bad CRC", bad_crc, false, "", {}, {}},
        {"II holding neither", make_macbin("Notes", text_bytes("text"), {}, 2), true,
         "MacBinary II", {}, {}},
    };
    for (const auto &c : cases)
        check(c);
}

TEST(find_faces, applesingle_and_appledouble)
{
    const bytes fk = make_fork(suitcase()).b;
    bytes broken = fk;
    // Sends the map far outside the fork while the AppleDouble header stays sound: the container
    // is still recognised, but neither the fork nor a face is listed.
    put32(broken, 4, 0x7FFFFFF0);
    const bytes df = make_fork({{"sfnt", 128, tiny_sfnt(k_v1)}}, true).b;
    // Where macOS puts the fork: older copyfile, the kernel, newer copyfile
    // behind a 57-byte quarantine attribute.
    struct {
        uint32_t at;
    } layouts[] = {{82}, {3810}, {209}};
    std::vector<cont_case> cases;
    // Two entry records end the header at 26 + 2 * 12 = 50, and entry 9 fills the space from there
    // to the fork, 32 bytes for the fork at 82.
    for (auto l : layouts)
        cases.push_back({"AppleDouble, fork at " + std::to_string(l.at),
                         make_apple(true, {{9, 50, bytes(l.at - 50, 0)}, {2, l.at, fk}}), true,
                         "AppleDouble", suitcase_faces("AppleDouble > resource fork", l.at),
                         {{l.at, fk.size(), "AppleDouble > resource fork"}}});
    std::vector<want_face> single = {{"AppleSingle > data fork > sfnt", 301, 301, k_true}};
    for (const want_face &w : suitcase_faces("AppleSingle > resource fork", 1001))
        single.push_back(w);
    // The resource fork is listed first in the header but lies behind the data fork, whose face is
    // expected first. The odd offsets 301 and 1001 show that no alignment may be assumed.
    cases.push_back({"AppleSingle, both forks", make_apple(false, {{2, 1001, fk}, {1, 301, tiny_sfnt()}}),
                     true, "AppleSingle", single, {{1001, fk.size(), "AppleSingle > resource fork"}}});
    cases.push_back({"AppleSingle, a dfont as the data fork", make_apple(false, {{1, 82, df}}), true,
                     "AppleSingle",
                     {{"AppleSingle > data fork > dfont > sfnt id 128", 82 + 260, 82 + 260, 0x00010000}},
                     {{82, df.size(), "AppleSingle > data fork > dfont"}}});
    // Entries that share their bytes are read once: ten thousand of them
    // over one fork once listed each of its faces ten thousand times.
    cases.push_back({"AppleDouble, three entries over one fork",
                     make_apple(true, {{2, 82, fk}, {2, 82, fk}, {2, 82, fk}}), true, "AppleDouble",
                     suitcase_faces("AppleDouble > resource fork", 82),
                     {{82, fk.size(), "AppleDouble > resource fork"}}});
    cases.push_back({"AppleSingle, two data entries over one sfnt",
                     make_apple(false, {{1, 301, tiny_sfnt()}, {1, 301, tiny_sfnt()}}), true,
                     "AppleSingle", {{"AppleSingle > data fork > sfnt", 301, 301, k_true}}, {}});
    bytes past = make_apple(true, {{2, 82, fk}});
    // One byte less puts the end of the entry outside the file, and that makes the whole container
    // unrecognised, unlike a fork that is broken inside.
    past.pop_back();
    cases.push_back({"AppleDouble, entry past the end", past, false, "", {}, {}});
    cases.push_back({"AppleDouble, a broken fork", make_apple(true, {{2, 82, broken}}), true,
                     "AppleDouble", {}, {}});
    cases.push_back({"AppleDouble, attributes only", make_apple(true, {{9, 50, bytes(100, 0)}, {2, 150, {}}}),
                     true, "AppleDouble", {}, {}});
    for (const auto &c : cases)
        check(c);
}

TEST(find_faces, binhex_faces_lie_in_the_decoded_stream)
{
    const bytes fk = make_fork(suitcase()).b;
    const bytes sf = tiny_sfnt();
    // The decoded stream drops the BinHex header, CRCs and padding, so the data fork is at 0 and
    // the resource fork at exactly sf.size().
    std::vector<want_face> both = {{"BinHex > data fork > sfnt", 0, 0, k_true}};
    for (const want_face &w : suitcase_faces("BinHex > resource fork", sf.size()))
        both.push_back(w);
    const cont_case cases[] = {
        {"an sfnt and a suitcase", text_bytes(make_hqx("Font", sf, fk)), true, "BinHex", both,
         {{sf.size(), fk.size(), "BinHex > resource fork"}}},
        {"a suitcase", text_bytes(make_hqx("Suitcase", {}, fk)), true, "BinHex",
         suitcase_faces("BinHex > resource fork", 0), {{0, fk.size(), "BinHex > resource fork"}}},
    };
    for (const auto &c : cases)
        check(c);

    // The stream is the set's own, and drop_faces closes it.
    tmp_inp in(text_bytes(make_hqx("Suitcase", {}, fk)));
    face_set s;
    find_faces(in.f, s);
    ASSERT_GE(s.tmp_fd.get(), 0);
    EXPECT_EQ(s.in.fd, s.tmp_fd.get());
    EXPECT_EQ(s.in.size, fk.size());
    // Kept aside because the set gives up its number in drop_faces; fcntl on the old number then
    // fails, which shows that the descriptor was really closed.
    const int fd = s.tmp_fd.get();
    drop_faces(s);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(s.tmp_fd.get(), -1);
    EXPECT_TRUE(s.faces.empty());
    // A second search into a set that holds a stream closes the first one.
    const int fd0 = open("/dev/null", O_RDONLY);
    close(fd0);
    // Were the first stream left open, it would still hold a low descriptor after drop_faces, and
    // the next open would return a higher number than fd0.
    find_faces(in.f, s);
    find_faces(in.f, s);
    drop_faces(s);
    const int fd1 = open("/dev/null", O_RDONLY);
    close(fd1);
    EXPECT_EQ(fd1, fd0);
}

TEST(find_faces, broken_binhex_quits)
{
    const bytes fk = make_fork(suitcase()).b;
    const std::string t = make_hqx("Suitcase", {}, fk);
    struct {
        const char *what;
        std::string text;
        const char *msg;
    } cases[] = {
        {"cut short", t.substr(0, t.size() / 2), "broken BinHex: cut short"},
        {"resource fork CRC", make_hqx("Suitcase", {}, fk, 3), "broken BinHex: resource fork CRC"},
    };
    for (const auto &c : cases) {
        tmp_inp in(text_bytes(c.text));
        face_set s;
        std::string msg = "(no quit)";
        try {
            find_faces(in.f, s);
        } catch (const quit_sig &q) {
            msg = q.msg;
        }
        // The quit must pass through find_faces to the caller and leave the set as if nothing had
        // been found, with no stream open.
        EXPECT_EQ(msg, c.msg) << c.what;
        EXPECT_EQ(s.tmp_fd.get(), -1) << c.what;
        EXPECT_FALSE(s.recognised) << c.what;
    }
}

TEST(mac_roman_utf8, names_as_utf8)
{
    // 0x8E is e acute, 0xDB the euro sign and 0xF0 the private-use U+F8FF, so one byte can become
    // two or three. Control bytes, NUL included, turn into question marks; the explicit length 4
    // keeps the string from ending at its NUL.
    struct {
        std::string in, out;
    } cases[] = {{"Geneva", "Geneva"},
                 {"Caf\x8E", "Caf\xC3\xA9"},
                 {"\xDB\xF0", "\xE2\x82\xAC\xEF\xA3\xBF"},
                 {std::string("a\0b\x1B", 4), "a?b?"}};
    for (const auto &c : cases)
        EXPECT_EQ(mac_roman_utf8(c.in), c.out);
}
