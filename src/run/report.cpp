/*
 * Builds the JSON report of a run as one string and puts it on disk in one step. report_json goes
 * through the files and their faces, appending to that string, and has json_str quote and escape
 * the texts. write_report knows nothing of JSON: it fills a temporary file next to the target and
 * renames it over the target, so a reader finds the old report or the whole new one.
 */
#include "run/report.h"
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/utf8.h"
#include "sink/tmp_name.h"
#include "sink/tmp_reg.h"

namespace {
// The length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8_len(const std::string &s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 0xE2 gives 3. Continuation bytes, 0xC0, 0xC1 and 0xF5 up
    // start no sequence and give 0.
    const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3
                                  : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    if (n == 0 || s.size() - i < n)
        return 0;
    std::vector<uint32_t> cp;
    return utf8_codes(s.substr(i, n), cp) ? n : 0;
}

void add_list(std::string &o, const std::vector<std::string> &v)
{
    o += '[';
    for (size_t i = 0; i < v.size(); i++)
        o += (i ? ", " : "") + json_str(v[i]);
    o += ']';
}

void add_face(std::string &o, const face_rep &f)
{
    o += "{\"number\": " + std::to_string(f.number) + ", \"name\": " + json_str(f.name) +
         ", \"kind\": " + json_str(f.kind) + ", \"status\": " + json_str(f.status) +
         ", \"error\": " + json_str(f.error) + ", \"line\": " + json_str(f.line) +
         ", \"outputs\": ";
    add_list(o, f.outputs);
    o += '}';
}
}

std::string json_str(const std::string &s)
{
    std::string o = "\"";
    char u[8];
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = utf8_len(s, i);
        if (n == 0) {
            std::snprintf(u, sizeof u, "\\udc%02x", c);
            o += u;
            i++;
            continue;
        }
        if (c == '"' || c == '\\') {
            o += '\\';
            o += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(u, sizeof u, "\\u%04x", c);
            o += u;
        } else {
            o.append(s, i, n);
        }
        i += n;
    }
    return o + "\"";
}

std::string report_json(const std::vector<const file_rep *> &files, const file_count &n,
                        const char *ended)
{
    std::string o = "{\n  \"files\": [";
    for (size_t i = 0; i < files.size(); i++) {
        const file_rep &f = *files[i];
        o += i ? ",\n    " : "\n    ";
        o += "{\"file\": " + json_str(f.rel) + ", \"path\": " + json_str(f.path) +
             ", \"kind\": " + (f.kind.empty() ? "null" : json_str(f.kind)) +
             ", \"status\": " + json_str(f.status) + ", \"line\": " + json_str(f.line) +
             ",\n     \"faces\": [";
        for (size_t k = 0; k < f.faces.size(); k++) {
            o += k ? ",\n       " : "\n       ";
            add_face(o, f.faces[k]);
        }
        o += "],\n     \"outputs\": ";
        // The file's own list repeats its faces' outputs in face order, duplicates kept.
        std::vector<std::string> outs;
        for (const face_rep &fr : f.faces)
            outs.insert(outs.end(), fr.outputs.begin(), fr.outputs.end());
        add_list(o, outs);
        o += '}';
    }
    o += "\n  ],\n  \"total\": " + std::to_string(n.total) +
         ", \"converted\": " + std::to_string(n.converted) +
         ", \"partly\": " + std::to_string(n.partly) +
         ", \"empty_forks\": " + std::to_string(n.empty) +
         ", \"no_font\": " + std::to_string(n.no_font) +
         ", \"failed\": " + std::to_string(n.failed) + ",\n  \"ended\": " + json_str(ended) +
         "\n}\n";
    return o;
}

bool write_report(const std::string &path, const std::string &text, mode_t mode)
{
    std::string tmp = path + tmp_suffix;
    // mkstemp writes the name it chose into tmp, so the calls below must use tmp as it is
    // afterwards.
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    const int slot = tmp_reg_add(tmp.c_str());
    size_t at = 0;
    while (at < text.size()) {
        // A write may take only part of the text; at counts what is done, and stopping short makes
        // ok false below.
        const ssize_t w = write(fd, text.data() + at, text.size() - at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        at += size_t(w);
    }
    // mkstemp creates the file for its owner alone, so the mode is set before the rename makes it
    // visible.
    bool ok = at == text.size() && fchmod(fd, mode) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    // Saved because unlink may overwrite the errno the caller reads.
    const int e = errno;
    if (!ok) {
        unlink(tmp.c_str());
        errno = e;
    }
    tmp_reg_drop(slot);
    return ok;
}
