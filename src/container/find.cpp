/*
 * Tries one container reader after another on the input and gathers the faces and resource forks
 * they accept in one face_set. find_faces offers the whole file to scan_data first, then to the
 * wrapper formats, whose scan functions hand their forks to scan_data and scan_fork. Stored
 * offsets refer to s.in, so scan_binhex has to swap in the decoded stream before it scans. The set
 * also remembers regions and directories already met, so that repeats add no second face.
 */
#include "container/face.h"
#include <algorithm>
#include "container/apple_single.h"
#include "container/binhex.h"
#include "platform/mac_roman.h"
#include "container/macbin.h"
#include "container/res_fork.h"
#include "container/sfnt_dir.h"
#include "sfnt_in/tbl.h"

namespace {
void add_face(face_set &s, std::string place, uint64_t dir, uint64_t base, uint32_t ver)
{
    // The base is part of the key: one directory under two bases is two faces, as its table
    // offsets then lead elsewhere.
    if (s.dirs.insert({dir, base}).second)
        s.faces.push_back({std::move(place), dir, base, ver});
}

// A resource fork filling r; its sfnt resources in the order of their data.
bool scan_fork(face_set &s, region r, const std::string &where)
{
    // Entered as failed and set to true only after a good read, so a repeated bad region is
    // refused without reading it again.
    const auto [at, fresh] = s.seen.insert({{'f', r.off, r.len}, false});
    if (!fresh)
        return at->second;   // its faces are listed
    res_fork rf;
    if (!read_res_fork(s.in, r, rf))
        return false;
    at->second = true;
    std::vector<const res_ent *> sfnts;
    for (const res_ent &e : rf.ents)
        if (e.type == tag4("sfnt"))
            sfnts.push_back(&e);
    // Stable, so that of several references to one offset the first in the map names the face.
    std::stable_sort(sfnts.begin(), sfnts.end(),
                     [](const res_ent *a, const res_ent *b) { return a->off < b->off; });
    for (const res_ent *e : sfnts) {
        uint32_t ver = 0;
        // A resource too short for its table directory is no face to offer.
        if (!sfnt_dir_fits(s.in, region{e->off, e->len}, ver))
            continue;
        std::string place = where + " > sfnt id " + std::to_string(e->id);
        if (e->named)
            place += " '" + mac_roman_utf8(e->name) + "'";
        add_face(s, std::move(place), e->off, e->off, ver);
    }
    auto &list = s.lists[{rf.data.off, rf.data.len, rf.map.off, rf.map.len}];
    if (!list)
        list = std::make_shared<const res_fork>(std::move(rf));
    s.forks.push_back({r.off, r.len, where, list});
    return true;
}

// What a data fork (or the file itself) may be: a bare sfnt, a collection,
// or a dfont; returns which, or null. pre is the path to it, empty for the file.
const char *scan_data(face_set &s, region r, const std::string &pre)
{
    if (!s.seen.insert({{'d', r.off, r.len}, false}).second)
        return nullptr;   // read before, as another entry's
    uint32_t ver = 0;
    // The size test alone would also pass a collection: its version 0x00010000, read as a table
    // count, gives 1. sfnt_known is what turns "ttcf" away.
    if (sfnt_dir_fits(s.in, r, ver) && sfnt_known(ver)) {
        add_face(s, pre + "sfnt", r.off, r.off, ver);
        return "sfnt";
    }
    std::vector<ttc_face> tf;
    if (read_ttc(s.in, r, tf)) {
        for (size_t i = 0; i < tf.size(); i++)
            add_face(s, pre + "TrueType collection > face " + std::to_string(i), tf[i].dir_off,
                     r.off, tf[i].version);
        return "TrueType collection";
    }
    return scan_fork(s, r, pre + "dfont") ? "dfont" : nullptr;
}

bool scan_macbin(face_set &s)
{
    macbin mb;
    if (!read_macbin(s.in, mb))
        return false;
    s.what = "MacBinary " + std::string(mb.ver == 1 ? "I" : mb.ver == 2 ? "II" : "III");
    if (mb.data.len > 0)
        scan_data(s, mb.data, s.what + " > data fork > ");
    if (mb.rsrc.len > 0)
        scan_fork(s, mb.rsrc, s.what + " > resource fork");
    return true;
}

bool scan_apple_single(face_set &s)
{
    apple_single as;
    if (!read_apple_single(s.in, as))
        return false;
    s.what = as.dbl ? "AppleDouble" : "AppleSingle";
    for (const as_ent &e : as.ents) {
        if (e.at.len == 0)
            continue;
        if (e.id == k_as_data)
            scan_data(s, e.at, s.what + " > data fork > ");
        else if (e.id == k_as_rsrc)
            scan_fork(s, e.at, s.what + " > resource fork");
    }
    return true;
}

bool scan_binhex(face_set &s)
{
    binhex bh;
    if (!read_binhex(s.in, bh))
        return false;
    // The descriptor is copied before ownership moves; afterwards get() on bh.fd would return -1.
    s.in = inp_file{bh.fd.get(), bh.size};
    s.tmp_fd = std::move(bh.fd);
    s.what = "BinHex";
    if (bh.data.len > 0)
        scan_data(s, bh.data, "BinHex > data fork > ");
    if (bh.rsrc.len > 0)
        scan_fork(s, bh.rsrc, "BinHex > resource fork");
    return true;
}
}

void find_faces(const inp_file &f, face_set &out)
{
    drop_faces(out);
    out.in = f;
    if (const char *what = scan_data(out, region{0, f.size}, "")) {
        out.recognised = true;
        out.what = what;
        return;
    }
    // Stops at the first match, so BinHex, which can quit on broken input, is tried only when the
    // others have refused.
    out.recognised = scan_apple_single(out) || scan_macbin(out) || scan_binhex(out);
}

void drop_faces(face_set &s)
{
    // The assignment closes the old descriptor through tmp_fd.
    s = face_set{};
}
