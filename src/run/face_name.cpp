#include "run/face_name.h"
#include <algorithm>
#include <map>
#include <set>
#include "base/quit.h"
#include "bdf_out/bdf.h"
#include "bmf_out/bmf.h"
#include "classic/names.h"
#include "classic/ttf.h"
#include "outline/classic_px.h"
#include "platform/mac_roman.h"
#include "sfnt_in/face_info.h"
#include "sink/tmp_name.h"
#include "sink/woff2_sink.h"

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
// The longest file name a file system takes (NAME_MAX of Linux and macOS).
constexpr size_t file_name_max = 255;

face_info sfnt_info(all_faces &af, size_t n)
{
    try {
        return info_at(af, n);
    } catch (const quit_sig &) {
        return {};   // a directory that does not read: the face fails in its turn
    }
}

std::string sfnt_name(const face_info &fi)
{
    if (!fi.ps.empty())
        return fi.ps;
    if (fi.family.empty() || fi.style.empty())
        return fi.family;
    return fi.family + "-" + fi.style;
}

std::vector<std::string> sfnt_outputs(const face_info &fi)
{
    std::vector<std::string> o{".ttf"};
    for (int s : fi.sizes) {
        o.push_back(bmf_path("", s));
        o.push_back(bdf_path(o.back()));
        o.push_back(o[o.size() - 2] + ".ttf");   // --outline's file of the strike
    }
    return o;
}

std::vector<std::string> classic_outputs(const classic_face &cf)
{
    std::vector<std::string> o;
    for (const classic_strike &s : cf.strikes) {
        o.push_back(style_ttf_path("", s.style));
        o.push_back(strike_path("", s.size, s.style));
        o.push_back(bdf_path(o.back()));
        o.push_back(px_ttf_path("", s.size, s.style));
    }
    return o;
}

// The first n bytes of s, and at least one: names are ASCII here, so any
// cut lies between characters. A name that cannot fit gets its own error
// when its file is made.
std::string cut(const std::string &s, long n)
{
    return s.substr(0, static_cast<size_t>(std::max(n, 1L)));
}
}

std::string face_name(all_faces &af, size_t i)
{
    std::string nm = i < af.sfnt.size()
                         ? safe_name(sfnt_name(sfnt_info(af, i)))
                         : safe_name(mac_roman_utf8(af.classic[i - af.sfnt.size()].res_name));
    return nm.empty() ? "face" + std::to_string(i + 1) : nm;
}

std::vector<face_stem> face_stems(all_faces &af)
{
    std::vector<face_stem> st;
    const size_t n = af.sfnt.size() + af.classic.size();
    for (size_t i = 0; i < n; i++) {
        std::vector<std::string> outs = i < af.sfnt.size()
                                            ? sfnt_outputs(sfnt_info(af, i))
                                            : classic_outputs(af.classic[i - af.sfnt.size()]);
        // --woff2's file beside each .ttf.
        for (size_t k = 0, m = outs.size(); k < m; k++)
            if (outs[k].ends_with(".ttf"))
                outs.push_back(woff2_path(outs[k]));
        st.push_back({face_name(af, i), std::move(outs)});
    }
    return st;
}

std::vector<std::string> settle_names(const std::vector<face_stem> &st, const std::string &ofn,
                                      names_taken &t)
{
    const size_t slash = ofn.rfind('/');
    const size_t base = ofn.size() - (slash == std::string::npos ? 0 : slash + 1);
    const std::string head = ofn + "-";
    std::vector<std::string> out;
    for (const face_stem &fs : st) {
        const std::string &nm = fs.name;
        const std::vector<std::string> &sfx = fs.outs;
        size_t longest = 0;
        for (const std::string &x : sfx)
            longest = std::max(longest, x.size());
        // What a face name may take of the file name: outputname's last
        // part, '-', the name, its longest output's ending, the temporary one.
        const long room = long(file_name_max) - long(base + 1 + longest + sizeof tmp_suffix - 1);
        const auto name_k = [&](int k) {
            std::string tail;
            if (k > 1)
                tail.append("-").append(std::to_string(k));
            return cut(nm, room - long(tail.size())) + tail;
        };
        const auto free_k = [&](const std::string &u) {
            if (t.names.count(head + u))
                return false;
            return std::none_of(sfx.begin(), sfx.end(),
                                [&](const std::string &x) { return t.files.count(head + u + x) != 0; });
        };
        int &k0 = t.from.try_emplace({head + nm, room}, 1).first->second;
        while (t.names.count(head + name_k(k0)))
            k0++;
        int k = k0;
        while (!free_k(name_k(k)))
            k++;
        const std::string u = name_k(k);
        t.names.insert(head + u);
        for (const std::string &x : sfx)
            t.files.insert(head + u + x);
        out.push_back(u);
    }
    return out;
}

std::vector<std::string> face_names(all_faces &af, const std::string &ofn)
{
    names_taken t;
    return settle_names(face_stems(af), ofn, t);
}
