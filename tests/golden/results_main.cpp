// Prints what glyphwain::convert_file returns of how a run and its faces
// ended, as one JSON object, for the checks that hold it to the lines.
//   gw_results [-be] [--bdf] [--all-faces] [--all-tables] FILE
#include <glyphwain/convert.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "run/err_kind.h"

namespace {
// Wraps s in quotes as a JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8 text
// stays as it is.
std::string quoted(const std::string &s)
{
    std::string q = "\"";
    // Read as unsigned: with a signed char, bytes from 0x80 up would be negative and fall into the
    // c < 0x20 branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += char(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            q += b;
        } else {
            q += char(c);
        }
    }
    return q + "\"";
}

const char *status_name(glyphwain::face_status s)
{
    switch (s) {
    case glyphwain::face_status::converted: return "converted";
    case glyphwain::face_status::failed: return "failed";
    case glyphwain::face_status::skipped: return "skipped";
    }
    return "?";
}
}

int main(int argc, char **argv)
{
    glyphwain::options o;
    o.output = "o";
    int i = 1;
    // Flags are ORed in, so a later argument can't clear one. Arguments that start with '-' but
    // match no flag are skipped without a message.
    for (; i < argc && argv[i][0] == '-'; i++) {
        o.be = o.be || !std::strcmp(argv[i], "-be");
        o.bdf = o.bdf || !std::strcmp(argv[i], "--bdf");
        o.all_faces = o.all_faces || !std::strcmp(argv[i], "--all-faces");
        o.all_tables = o.all_tables || !std::strcmp(argv[i], "--all-tables");
    }
    // Exactly one argument must be left for FILE; with none, i equals argc and this returns 2 as
    // well.
    if (i + 1 != argc)
        return 2;
    glyphwain::mem_sink sink;
    const glyphwain::result r = glyphwain::convert_file(argv[i], o, sink);
    std::string out = "{\"status\": " + std::to_string(r.status) + ", \"error\": " +
                      quoted(kind_name(r.error)) + ", \"lines\": " + quoted(r.lines) +
                      ", \"outputs\": [";
    for (size_t k = 0; k < sink.outputs.size(); k++)
        out += (k ? ", " : "") + quoted(sink.outputs[k].name);
    out += "], \"faces\": [";
    for (size_t k = 0; k < r.faces.size(); k++) {
        const glyphwain::face_result &f = r.faces[k];
        // The separator is made a std::string because two character pointers can't be joined with
        // +.
        out += std::string(k ? ", " : "") + "{\"number\": " + std::to_string(f.number) +
               ", \"name\": " + quoted(f.name) + ", \"status\": " + quoted(status_name(f.status)) +
               ", \"error\": " + quoted(kind_name(f.error)) + ", \"message\": " +
               quoted(f.message) + ", \"outputs\": [";
        for (size_t m = 0; m < f.outputs.size(); m++)
            out += (m ? ", " : "") + quoted(f.outputs[m]);
        out += "]}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    // A failed conversion still exits with 0; its outcome is in the printed status.
    return 0;
}
