/*
 * Turns the faces of a file into distinct names fit for output files. face_names takes the raw
 * name of each face, sfnt faces first and classic families after them, and passes it through
 * safe_name. An empty result falls back on the face's number, and repeats are settled last, on the
 * cleaned names, since two different raw names can clean to the same one.
 */
#include "run/face_name.h"
#include <set>
#include "base/quit.h"
#include "platform/mac_roman.h"
#include "sfnt_in/face_info.h"

std::string safe_name(const std::string &s)
{
    std::string o;
    for (unsigned char ch : s) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        // The two bytes of an e with an acute accent, C3 A9, give one '_': the lead byte writes it
        // and the continuation byte is dropped.
        if (ok)
            o.push_back(static_cast<char>(ch));
        else if ((ch & 0xC0) != 0x80)   // a continuation byte is part of the last character
            o.push_back('_');
    }
    return o;
}

namespace {
std::string sfnt_name(const all_faces &af, size_t n)
{
    face_info fi;
    try {
        read_face_info(face_dir(af, n), fi);
    } catch (const quit_sig &) {
        // A directory that does not read: the face fails in its turn.
    }
    if (!fi.ps.empty())
        return fi.ps;
    if (fi.family.empty() || fi.style.empty())
        return fi.family;
    return fi.family + "-" + fi.style;
}
}

std::vector<std::string> face_names(const all_faces &af)
{
    std::vector<std::string> out;
    std::set<std::string> taken;
    const size_t n = af.sfnt.size() + af.classic.size();
    for (size_t i = 0; i < n; i++) {
        std::string nm = safe_name(i < af.sfnt.size()
                                       ? sfnt_name(af, i)
                                       : mac_roman_utf8(af.classic[i - af.sfnt.size()].res_name));
        if (nm.empty())
            nm = "face" + std::to_string(i + 1);
        std::string u = nm;
        // The suffix goes on nm, not on the last try, and each try is checked too: A, A, A-2
        // become A, A-2, A-2-2.
        for (int k = 2; !taken.insert(u).second; k++)
            u = nm + "-" + std::to_string(k);
        out.push_back(u);
    }
    return out;
}
