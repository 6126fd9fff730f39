// --woff2: every output passes on to another sink, and each .ttf, once
// committed, is written again as .woff2 beside it. So every writer of a
// .ttf (streamed or made whole in memory) is covered by this one path.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <glyphwain/convert.h>

inline constexpr const char woff2_mime[] = "font/woff2";
inline constexpr const char woff2_write_err[] = "cannot write out-file(woff2)";
inline constexpr const char woff2_refused_err[] = "cannot compress out-file(woff2)";

// The .woff2 beside a .ttf: its name with .woff2 in place of .ttf.
std::string woff2_path(const std::string &ttf);

// A .ttf is kept in memory while it is written, as the compressor takes the
// font whole. Its commit ends the run (quit) when the compressor refuses
// the font, or the .woff2 cannot be made or written: the .ttf is then
// abandoned too. The .ttf writers commit on the run's own thread; the
// strike files of other threads pass straight through.
struct woff2_sink : glyphwain::sink {
    explicit woff2_sink(glyphwain::sink &to) : to(to) {}
    glyphwain::sink &to;
    std::mutex mu;   // strike files are created on the pool's threads
    struct ttf {
        std::string path;
        std::vector<unsigned char> bytes;
    };
    std::map<int, ttf> ttfs;   // by the id of to

    int create(const std::string &name, const char *mime) override;
    bool write_at(int id, const void *p, size_t n, uint64_t off) override;
    bool commit(int id) override;
    void abandon(int id) override;
    bool finish(bool keep, std::string &failed) override;
};
