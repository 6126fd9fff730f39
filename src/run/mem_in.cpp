/*
 * Runs the command line over an array of files in memory. It builds the arguments, then gives
 * run_args a conversion that finds its input through a store searching that array. The log's text
 * and the sink's outputs are moved into the result once the run returns.
 */
#include "run/mem_in.h"
#include "run/cli.h"
#include "run/companion.h"
#include "run/inp_find.h"
#include <cerrno>

namespace {
// A name as the files are looked up by: relative, the root being the top of
// what was given.
std::string key(const std::string &name)
{
    const size_t from = name.find_first_not_of('/');
    return from == std::string::npos ? "" : name.substr(from);
}

inp_got find_file(const std::vector<mem_file> &files, const std::string &path)
{
    static const unsigned char none = 0;   // the bytes of an empty file
    inp_got g;
    const std::string k = key(path);
    // Names compare without leading slashes, so "/fonts/a" matches "fonts/a"; of duplicates the
    // first wins.
    for (const mem_file &f : files)
        if (key(f.name) == k) {
            g.found = true;
            g.file = inp_file{-1, f.size, f.data ? f.data : &none};
            break;
        }
    return g;
}
}

mem_run run_files(const std::vector<mem_file> &files, const std::vector<std::string> &opts,
                  const char *out)
{
    std::vector<std::string> args{"glyphwain"};
    args.insert(args.end(), opts.begin(), opts.end());
    for (const mem_file &f : files)
        if (!is_companion(key(f.name)) && !key(f.name).empty()) {
            args.push_back(key(f.name));
            break;
        }
    if (out)
        args.emplace_back(out);
    std::vector<char *> argv;
    // These pointers reach into the strings of args, which must not grow or change from here on.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    logbuf log;
    glyphwain::mem_sink sink;
    mem_run r;
    r.status = run_args(int(args.size()), argv.data(), log, sink, [&files](run_ctx &c) {
        find_inp(c, inp_store{[&files](const std::string &p, int &err) {
                                  // Set before every lookup, but find_inp reads it only when found
                                  // is false.
                                  err = ENOENT;
                                  return find_file(files, p);
                              },
                              "/" + c.opt.ifn});
        return convert_faces(c);
    });
    r.lines = std::move(log.text);
    r.diagnostics = std::move(log.err_text);
    r.outputs = std::move(sink.outputs);
    return r;
}
