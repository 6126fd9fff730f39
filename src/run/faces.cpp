/*
 * Builds one numbered list of the input's faces, picks one by number or name, and prints the list
 * or the hints that refer to it. gather_faces has to run first, since it sizes the caches that the
 * other functions index without a check. Indexes count from 0, sfnt faces first and classic
 * families after them, while printed and typed numbers count from 1. Details of an sfnt face are
 * read on demand: info_at goes through face_at, and both store what they read in the shared
 * all_faces. Failures leave through quit.
 */
#include "run/faces.h"
#include <algorithm>
#include <cctype>
#include "base/quit.h"
#include "classic/names.h"
#include "platform/mac_roman.h"
#include "sfnt_in/face_info.h"
#include "sfnt_in/locate.h"

namespace {
// Shows the version as its four characters when all of them print, else as eight hex digits:
// 0x74727565 gives "true", 0x00010000 gives "00010000".
std::string version_str(uint32_t v)
{
    const std::string t{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    bool text = true;
    // isprint takes no negative value but EOF, hence the cast for bytes from 0x80 up.
    for (char ch : t)
        text = text && std::isprint(static_cast<unsigned char>(ch));
    if (text)
        return t;
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

std::string count_str(size_t n)
{
    return std::to_string(n) + (n == 1 ? " face" : " faces");
}

// False for the empty string, which holds no number.
bool all_digits(const std::string &s)
{
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return !s.empty();
}

// A name as a line may show it: control characters, which would act on
// the terminal, become '?'. (Bytes of UTF-8 sequences are never below 0x80.)
std::string shown(std::string s)
{
    for (char &ch : s)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            ch = '?';
    return s;
}

// The count that both numbering and range checks rest on; a classic family's index is its place in
// af.classic plus af.sfnt.size().
size_t total(const all_faces &af)
{
    return af.sfnt.size() + af.classic.size();
}
}

void gather_faces(const inp_file &file, const face_set &fs, all_faces &af)
{
    // Clears what an earlier input left, so that hit is -1 again and held starts from 0 along with
    // the empty caches.
    af = all_faces{};
    if (fs.recognised && !fs.faces.empty()) {
        af.in = fs.in;
        af.sfnt = fs.faces;
        // The face a plain scan would have taken, where the scan reads the
        // same stream as the faces; a hit beyond the last face is no face's.
        uint64_t last = 0;
        // The largest offset is searched for, as the faces need not come in offset order.
        for (const face &f : fs.faces)
            last = std::max(last, f.dir_off);
        // Offsets in two different streams cannot be compared, so hit otherwise stays -1 and the
        // default choice goes by version.
        if (same_inp(fs.in, file))
            af.hit = scan_true(file, last);
    } else {
        // With no container face to go by, a hit of the scan becomes the single sfnt face, its
        // offset serving as both directory offset and base. Without a hit the sfnt list stays
        // empty.
        af.in = file;
        af.hit = scan_true(file);
        if (af.hit >= 0) {
            const uint64_t at = static_cast<uint64_t>(af.hit);
            af.sfnt.push_back(face{"sfnt found at offset " + std::to_string(at), at, at,
                                   tag4("true")});
        }
    }
    // What a damaged FOND says is told when its face is exported, not here.
    logbuf quiet;
    find_classic(fs, af.classic, quiet);
    // One empty slot per sfnt face; classic families have none, so their indexes must not reach
    // face_at or info_at.
    af.read.resize(af.sfnt.size());
    af.info.resize(af.sfnt.size());
}

std::shared_ptr<const sfnt_face> face_at(all_faces &af, size_t n)
{
    // The caller shares ownership of the result, so a face that was not kept still lives as long
    // as the caller holds it.
    if (af.read[n])
        return af.read[n];
    const face &fc = af.sfnt[n];
    auto f = std::make_shared<const sfnt_face>(read_face(af.in, fc.dir_off, fc.base));
    // Entries of 16 bytes each: as many as the input could hold side by side.
    constexpr uint64_t ent_len = 16, slack = 65536;
    // An input of 1,600,000 bytes allows 100,000 + 65,536 = 165,536 entries in all. A face that
    // would pass the limit is returned but not counted, so a smaller one may still be kept later.
    if (af.held + f->font.dir.size() <= af.in.size / ent_len + slack) {
        af.held += f->font.dir.size();
        af.read[n] = f;
    }
    return f;
}

const face_info &info_at(all_faces &af, size_t n)
{
    // The reference returned points into af.info and holds until gather_faces fills af again.
    if (!af.info[n]) {
        const std::shared_ptr<const sfnt_face> f = face_at(af, n);
        read_face_info(f->font, f->loc, af.info[n].emplace());
    }
    return *af.info[n];
}

size_t choose_face(all_faces &af, const std::string &want)
{
    const size_t n = total(af);
    if (n == 0)
        quit(not_macttf);
    if (want.empty()) {
        // A hit counts only when it is exactly the start of a face's directory; one that lies
        // elsewhere leaves the choice to the version test below.
        for (size_t i = 0; i < af.sfnt.size(); i++)
            if (af.hit >= 0 && af.sfnt[i].dir_off == uint64_t(af.hit))
                return i;
        for (size_t i = 0; i < af.sfnt.size(); i++)
            if (af.sfnt[i].version == tag4("true"))
                return i;
        // When there are no sfnt faces, this is the first classic family.
        return 0;
    }
    // A want made of digits is taken as a number and is not tried as a name.
    if (all_digits(want)) {
        // More than nine digits become 0, which the range check refuses, so stoul cannot overflow.
        // Leading zeros do no harm: "007" is face 7, index 6.
        const size_t k = want.size() > 9 ? 0 : std::stoul(want);
        if (k < 1 || k > n)
            quit("no face " + want + ": the file has " + count_str(n));
        return k - 1;
    }
    // Names are tried in list order, so of several faces with the same name the lowest number
    // wins. Faces after the match are not read for it.
    for (size_t i = 0; i < af.sfnt.size(); i++) {
        const face_info &fi = info_at(af, i);
        if (fi.ps == want || fi.full == want)
            return i;
    }
    // The stored name is in Mac Roman and is converted before it is compared with want.
    for (size_t i = 0; i < af.classic.size(); i++)
        if (mac_roman_utf8(af.classic[i].res_name) == want)
            return af.sfnt.size() + i;
    quit("no face named '" + want + "': the file has " + count_str(n));
}

std::shared_ptr<const sfnt_face> face_font(all_faces &af, size_t n)
{
    // The version comes from the face list, so a face of another kind is refused before its
    // directory is read. n must be an sfnt index.
    const uint32_t v = af.sfnt[n].version;
    if (v != tag4("true") && v != 0x00010000)
        quit("face " + std::to_string(n + 1) + " is not TrueType (version " + version_str(v) + ")");
    return face_at(af, n);
}

bool stub_face(const all_faces &af, size_t n)
{
    // The first test also keeps the unsigned subtraction from wrapping for an sfnt index.
    return n >= af.sfnt.size() && classic_stub(af.classic[n - af.sfnt.size()]);
}

void list_faces(all_faces &af, logbuf &log)
{
    if (total(af) == 0)
        quit(not_macttf);
    for (size_t i = 0; i < af.sfnt.size(); i++) {
        const face &fc = af.sfnt[i];
        const face_info &fi = info_at(af, i);
        std::string sizes;
        for (int s : fi.sizes) {
            if (!sizes.empty())
                sizes.push_back(' ');
            sizes.append(std::to_string(s));
        }
        // A negative glyph count prints as "no glyphs". The temporary strings behind the c_str()
        // calls last until the call returns.
        lprintf(log, "%zu: %s, offset %llu, version %s, '%s' '%s', %s glyphs, bitmap sizes %s\n",
                i + 1, shown(fc.place).c_str(), static_cast<unsigned long long>(fc.dir_off),
                version_str(fc.version).c_str(), shown(fi.family).c_str(),
                shown(fi.style).c_str(),
                fi.glyphs < 0 ? "no" : std::to_string(fi.glyphs).c_str(),
                sizes.empty() ? "none" : sizes.c_str());
    }
    for (size_t i = 0; i < af.classic.size(); i++) {
        const classic_face &cf = af.classic[i];
        // Stubs are listed, so that the faces keep their numbers.
        const bool stubs = classic_stub(cf);
        std::string sizes;
        for (const classic_strike &s : cf.strikes) {
            if (!sizes.empty())
                sizes.push_back(' ');
            sizes.append(std::to_string(s.size));
            if (s.style) {
                sizes.push_back('/');
                sizes.append(style_name(s.style));
            }
            if (s.stub && !stubs)
                sizes.append(" (stub, no bitmap)");
        }
        if (stubs)
            sizes.append(", stub, no bitmap");
        // The offset shown is that of the first strike, so the family must have at least one.
        lprintf(log, "%zu: %s, offset %llu, classic bitmap font, '%s', bitmap sizes %s\n",
                af.sfnt.size() + i + 1, shown(cf.place).c_str(),
                static_cast<unsigned long long>(cf.strikes.front().off),
                mac_roman_utf8(cf.res_name).c_str(), sizes.c_str());
    }
}

namespace {
// "classic bitmap fonts are faces 3, 4", or empty.
std::string classic_list(const all_faces &af)
{
    // Stubs are skipped but still use up their number: after two sfnt faces, a stub and two usable
    // families give "faces 4, 5". k counts the usable ones, for the commas and the plural.
    std::string n;
    size_t k = 0;
    for (size_t i = 0; i < af.classic.size(); i++)
        if (!classic_stub(af.classic[i]))
            n += (k++ ? ", " : "") + std::to_string(af.sfnt.size() + i + 1);
    if (k == 0)
        return "";
    return (k == 1 ? "classic bitmap font is face " : "classic bitmap fonts are faces ") + n;
}
}

std::string classic_hint(const all_faces &af)
{
    const std::string l = classic_list(af);
    return l.empty() ? "" : " (the file's " + l + ")";
}

std::string bitmap_hint(all_faces &af, size_t n)
{
    // Told only when face n has no strikes: the others are not read for nothing.
    if (face_at(af, n)->strikes)
        return "";
    std::vector<size_t> with;
    for (size_t i = 0; i < af.sfnt.size(); i++) {
        if (i == n)
            continue;
        // The hint only adds to what is told of face n, so another face that cannot be read must
        // not end the run here.
        try {
            if (!info_at(af, i).sizes.empty())
                with.push_back(i + 1);
        } catch (const quit_sig &) {
            // a directory that does not read has no strikes to offer
        }
    }
    // classic_hint brings its own brackets, or nothing at all when there is no usable classic
    // family.
    if (with.empty())
        return classic_hint(af);
    // With faces 2 and 3 in the list and a classic family as face 4, the result is " (faces 2, 3
    // of the file have bitmaps, and its classic bitmap font is face 4)".
    std::string s = with.size() == 1 ? " (face " : " (faces ";
    for (size_t i = 0; i < with.size(); i++)
        s += (i ? ", " : "") + std::to_string(with[i]);
    s += with.size() == 1 ? " of the file has bitmaps" : " of the file have bitmaps";
    if (!classic_list(af).empty())
        s += ", and its " + classic_list(af);
    return s + ")";
}
