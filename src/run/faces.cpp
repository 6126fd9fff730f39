#include "run/faces.h"
#include <cctype>
#include <vector>
#include "base/quit.h"
#include "sfnt_in/face_info.h"
#include "sfnt_in/locate.h"

namespace {
// The faces to choose from: the containers', or the scan's one.
std::vector<face> candidates(const inp_file &file, const face_set &fs, inp_file &in)
{
    if (has_faces(fs)) {
        in = fs.in;
        return fs.faces;
    }
    in = file;
    const int64_t hit = scan_true(file);
    if (hit < 0)
        return {};
    const uint64_t at = static_cast<uint64_t>(hit);
    return {face{"sfnt found at offset " + std::to_string(at), at, at, tag4("true")}};
}

sfnt_font font_of(const inp_file &in, const face &fc)
{
    sfnt_font f;
    f.in = in;
    f.top = fc.dir_off;
    f.base = fc.base;
    read_dir(f);
    return f;
}

std::string version_str(uint32_t v)
{
    const std::string t = tag_str(v);
    for (char ch : t)
        if (!std::isprint(static_cast<unsigned char>(ch)))
            goto hex;
    return t;
hex:
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

std::string count_str(size_t n)
{
    return std::to_string(n) + (n == 1 ? " face" : " faces");
}

bool all_digits(const std::string &s)
{
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return !s.empty();
}

size_t pick(const inp_file &file, const face_set &fs, const std::vector<face> &fc,
            const inp_file &in, const std::string &want)
{
    if (want.empty()) {
        // The face a plain scan would have taken, where the scan reads the
        // same stream as the faces.
        if (in.fd == file.fd) {
            const int64_t hit = scan_true(file);
            for (size_t i = 0; i < fc.size(); i++)
                if (hit >= 0 && fc[i].dir_off == uint64_t(hit))
                    return i;
        }
        for (size_t i = 0; i < fc.size(); i++)
            if (fc[i].version == tag4("true"))
                return i;
        return 0;
    }
    (void)fs;
    if (all_digits(want)) {
        const size_t n = want.size() > 9 ? 0 : std::stoul(want);
        if (n < 1 || n > fc.size())
            quit("no face " + want + ": the file has " + count_str(fc.size()));
        return n - 1;
    }
    for (size_t i = 0; i < fc.size(); i++) {
        face_info fi;
        read_face_info(font_of(in, fc[i]), fi);
        if (fi.ps == want || fi.full == want)
            return i;
    }
    quit("no face named '" + want + "': the file has " + count_str(fc.size()));
}
}

bool has_faces(const face_set &fs)
{
    return fs.recognised && !fs.faces.empty();
}

void choose_face(const inp_file &file, const face_set &fs, const std::string &want,
                 sfnt_font &font)
{
    inp_file in;
    const std::vector<face> fc = candidates(file, fs, in);
    if (fc.empty())
        quit("file is not macttf");
    const size_t i = pick(file, fs, fc, in, want);
    const uint32_t v = fc[i].version;
    if (v != tag4("true") && v != 0x00010000)
        quit("face " + std::to_string(i + 1) + " is not TrueType (version " + version_str(v) + ")");
    font = font_of(in, fc[i]);
}

bool list_faces(const inp_file &file, const face_set &fs, logbuf &log)
{
    inp_file in;
    const std::vector<face> fc = candidates(file, fs, in);
    if (fc.empty())
        quit("file is not macttf");
    for (size_t i = 0; i < fc.size(); i++) {
        face_info fi;
        read_face_info(font_of(in, fc[i]), fi);
        std::string sizes;
        for (int s : fi.sizes) {
            if (!sizes.empty())
                sizes.push_back(' ');
            sizes.append(std::to_string(s));
        }
        lprintf(log, "%zu: %s, offset %llu, version %s, '%s' '%s', %s glyphs, bitmap sizes %s\n",
                i + 1, fc[i].place.c_str(), static_cast<unsigned long long>(fc[i].dir_off),
                version_str(fc[i].version).c_str(), fi.family.c_str(), fi.style.c_str(),
                fi.glyphs < 0 ? "no" : std::to_string(fi.glyphs).c_str(),
                sizes.empty() ? "none" : sizes.c_str());
    }
    return true;
}
