// bmfview: shows and checks a bmf bitmap-font file.
#include "view/bmf_png.h"
#include "view/bmf_read.h"
#include "view/bmf_text.h"
#include "platform/utf8.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>

#ifndef GW_VERSION
#define GW_VERSION "0"
#endif

namespace
{
// Exit statuses: 0 done, 1 the file is refused or an output failed, 2 usage.
constexpr int st_bad = 1, st_usage = 2;

const char help_txt[] =
    "Usage: bmfview [OPTION]... FILE\n"
    "Print the header of a bmf bitmap-font file and check it; show its glyphs.\n"
    "\n"
    "  -g, --glyphs=CODES  print glyphs as text: a code (41, U+0041, 0x41),\n"
    "                      a range (20-7e) or all\n"
    "  -s, --sheet=PNG     write a contact sheet of every glyph with its code\n"
    "  -r, --range=CODES   only these codes on the contact sheet (as for --glyphs)\n"
    "  -l, --line=PNG      write the --text set as one line of glyphs\n"
    "  -t, --text=TEXT     UTF-8 text for --line (default: \"Hello, glyphwain!\")\n"
    "  -z, --scale=N       screen pixels per glyph pixel in pictures, 1-16 (default 2)\n"
    "  -c, --cols=N        glyphs per row of the contact sheet (default 16, 64 for\n"
    "                      more than 1024 glyphs)\n"
    "  -q, --quiet         print nothing but errors\n"
    "  -h, --help          print this help and exit\n"
    "  -V, --version       print the version and exit\n"
    "\n"
    "Exit status: 0 if the file is sound and every output was written,\n"
    "1 if the file is refused or an output fails, 2 for a usage error.\n";

// Returns the usage status itself, so that main can report and leave in one return statement.
int usage_err(const char *msg)
{
    std::fprintf(stderr, "bmfview: %s\nTry 'bmfview --help' for more information.\n", msg);
    return st_usage;
}

// Takes one to four characters after an optional prefix: U+0041 and 41 both give 0x41, while 10000
// is refused by its length. The conversion must also end at the terminator, so 4G fails. The
// caller's v may have been written even when the result is false.
bool parse_code(const char *s, uint32_t &v)
{
    if (!std::strncmp(s, "U+", 2) || !std::strncmp(s, "u+", 2) || !std::strncmp(s, "0x", 2))
        s += 2;
    // A bare prefix such as "U+" leaves nothing to convert, and strtoul would turn that into 0
    // without complaint.
    if (!*s || std::strlen(s) > 4)
        return false;
    char *end;
    v = static_cast<uint32_t>(std::strtoul(s, &end, 16));
    return *end == 0;
}

// CODES as an inclusive range.
bool parse_codes(const char *s, uint32_t &lo, uint32_t &hi)
{
    if (!std::strcmp(s, "all")) {
        lo = 0, hi = 0xFFFF;
        return true;
    }
    // The first dash splits the range: 20-7e gives lo 0x20 and hi 0x7E, and 7e-20 is refused
    // because its ends are reversed. Without a dash the comma expression copies lo to hi once lo
    // has parsed, making a range of one code.
    const char *dash = std::strchr(s, '-');
    if (!dash)
        return parse_code(s, lo) && (hi = lo, true);
    const std::string a(s, dash);
    return parse_code(a.c_str(), lo) && parse_code(dash + 1, hi) && lo <= hi;
}

// Writes v only on success, so a refused value leaves the caller's default alone. A number too
// large for long is clamped by strtol to the end of its range, which then fails the limit check.
bool parse_int(const char *s, int lo, int hi, int &v)
{
    char *end;
    const long n = std::strtol(s, &end, 10);
    // Empty text needs its own test, as strtol stops at once there with the end pointer already on
    // the terminator.
    if (!*s || *end || n < lo || n > hi)
        return false;
    v = static_cast<int>(n);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    static const option longs[] = {{"glyphs", required_argument, nullptr, 'g'},
                                   {"sheet", required_argument, nullptr, 's'},
                                   {"line", required_argument, nullptr, 'l'},
                                   {"range", required_argument, nullptr, 'r'},
                                   {"text", required_argument, nullptr, 't'},
                                   {"scale", required_argument, nullptr, 'z'},
                                   {"cols", required_argument, nullptr, 'c'},
                                   {"quiet", no_argument, nullptr, 'q'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};
    // A null pointer means the option was not given; the later steps test these to decide what to
    // parse and write.
    const char *range = nullptr;
    const char *glyphs = nullptr, *sheet = nullptr, *line = nullptr;
    std::string text = "Hello, glyphwain!";
    // The 0 in cols stands for "not given", which --cols itself cannot produce since it accepts 1
    // and up.
    int scale = 2, cols = 0;
    bool quiet = false;
    // Silences getopt's own messages. Together with the colon that opens the option string, which
    // makes a missing value come back as ':' instead of '?', this leaves all error wording to
    // usage_err.
    opterr = 0;
    for (int o; (o = getopt_long(argc, argv, ":g:s:r:l:t:z:c:qhV", longs, nullptr)) != -1;) {
        switch (o) {
        case 'g':
            glyphs = optarg;
            break;
        case 's':
            sheet = optarg;
            break;
        case 'r':
            range = optarg;
            break;
        case 'l':
            line = optarg;
            break;
        case 't':
            text = optarg;
            break;
        case 'z':
            if (!parse_int(optarg, 1, 16, scale))
                return usage_err("--scale takes a number from 1 to 16");
            break;
        case 'c':
            if (!parse_int(optarg, 1, 4096, cols))
                return usage_err("--cols takes a number from 1 to 4096");
            break;
        case 'q':
            quiet = true;
            break;
        case 'h':
            std::fputs(help_txt, stdout);
            return 0;
        case 'V':
            std::printf("bmfview %s\n", GW_VERSION);
            return 0;
        case ':':
            // A value can only be missing at the end of the arguments, so the element before
            // optind is the option that lacks it.
            return usage_err((std::string("option needs a value: ") + argv[optind - 1]).c_str());
        default:
            return usage_err((std::string("unknown option: ") + argv[optind - 1]).c_str());
        }
    }
    // Once getopt_long has returned -1, the operands are the elements from optind on, and exactly
    // one is wanted.
    if (argc - optind != 1)
        return usage_err(argc == optind ? "no FILE given" : "only one FILE, please");
    const char *path = argv[optind];
    // These limits are read only when --glyphs was given, and by then parse_codes has set both.
    uint32_t lo = 0, hi = 0;
    if (glyphs && !parse_codes(glyphs, lo, hi))
        return usage_err("--glyphs takes a hex code, a range like 20-7e, or all");
    sheet_opts so;
    so.scale = scale, so.cols = cols;
    if (range && !parse_codes(range, so.lo, so.hi))
        return usage_err("--range takes a hex code, a range like 20-7e, or all");
    std::vector<uint32_t> codes;
    // The text is decoded even without --line, so malformed UTF-8 ends as a usage error before the
    // font file is opened.
    if (!utf8_codes(text, codes))
        return usage_err("--text is not well-formed UTF-8");

    // The parsed font refers to bytes in this buffer instead of owning its pixels, so buf must
    // stay alive and unchanged until the last picture is written.
    std::vector<unsigned char> buf;
    std::string err;
    bmf_font f;
    // Parsing runs only if loading succeeded, and whichever step fails has put its reason in err.
    if (!load_file(path, buf, err) || !bmf_read(rdr{buf.data(), buf.size()}, f, err)) {
        std::fprintf(stderr, "bmfview: %s: %s\n", path, err.c_str());
        return st_bad;
    }
    if (!quiet) {
        print_header(stdout, f);
        std::printf("check:      ok\n");
    }
    if (glyphs && !quiet)
        for (const bmf_glyph &g : f.glyphs)
            if (g.code >= lo && g.code <= hi) {
                std::printf("\n");
                print_glyph(stdout, g);
            }
    // The sheet is written first, and if it fails the line is not tried, so err holds the message
    // of the output that failed.
    if ((sheet && !write_sheet(f, sheet, so, err)) ||
        (line && !write_line(f, codes, line, scale, err))) {
        std::fprintf(stderr, "bmfview: %s\n", err.c_str());
        return st_bad;
    }
    return 0;
}
