// The command line: what it asks for, read into run_opts, and the texts
// that tell how to write it.
#pragma once
#include "base/log.h"
#include "run/ctx.h"

inline constexpr const char usage_txt[] =
    "glyphwain  ver.0.00\nusage:\tglyphwain [-be] macttf outputname";

inline constexpr const char help_txt[] =
    "glyphwain  ver.0.00\n"
    "usage:\tglyphwain [options] macttf outputname\n"
    "\tglyphwain [options] --into=DIR INPUT...\n"
    "\tglyphwain --list macttf\n"
    "Converts the Macintosh TrueType font in macttf to outputname.ttf.\n"
    "options (ahead of the operands):\n"
    "  -be           also export each bitmap strike as outputname_<size>\n"
    "  --bdf         also export each bitmap strike as outputname_<size>.bdf\n"
    "  --all-tables  carry every table of the face into outputname.ttf\n"
    "  --face=N      convert face N of the file, as --list numbers them\n"
    "  --face=NAME   convert the face of that PostScript or full name\n"
    "  --all-faces   convert every face, each to outputname-<face name>\n"
    "  --outline     a bitmap face as one TrueType file of pixel outlines per\n"
    "                size and style, outputname_<size>.ttf\n"
    "  --woff2       also write each .ttf as .woff2 beside it, for web pages\n"
    "  --jobs=N      export strikes on N threads (default: up to 4); with --into,\n"
    "                convert N files at once\n"
    "  --into=DIR    convert every face of each INPUT, a file or a folder walked\n"
    "                in name order, to DIR/<its path below the folder>-<face name>\n"
    "  --quiet       with --into: only each file's first and last line\n"
    "  --report=FILE.json  with --into: what became of each file, as JSON\n"
    "  --list        list the faces of macttf and exit\n"
    "  --help        print this text and exit\n"
    "  --version     print the version and exit\n";

// Reads the options and operands of argv into o. A missing operand or a
// bad value ends the run with the usage text; each mistake, and each
// argument skipped or ignored, gets a line on log's standard error.
void read_args(int argc, char **argv, run_opts &o, logbuf &log);
