#include "fuzz_kit.h"
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "run/run.h"

namespace {

std::string scratch;   // created once per process
std::string inp;       // the input file inside it
bool run_ttf = true, run_be = true;
bool verbose = false;

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "gw_fuzz: invariant broken: %s %s\n", what, detail.c_str());
    __builtin_trap();
}

std::vector<std::string> list_dir()
{
    std::vector<std::string> v;
    DIR *d = opendir(scratch.c_str());
    if (!d)
        fail("cannot list", scratch);
    while (dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            v.push_back(e->d_name);
    closedir(d);
    return v;
}

bool slurp(const std::string &path, std::vector<unsigned char> &v)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    v.clear();
    unsigned char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        v.insert(v.end(), b, b + n);
    std::fclose(f);
    return true;
}

uint32_t be32(const std::vector<unsigned char> &v, size_t o)
{
    return uint32_t(v[o]) << 24 | uint32_t(v[o + 1]) << 16 | uint32_t(v[o + 2]) << 8 | v[o + 3];
}

uint16_t be16(const std::vector<unsigned char> &v, size_t o)
{
    return static_cast<uint16_t>(v[o] << 8 | v[o + 1]);
}

// A TrueType file under its final name is whole: its words sum to the magic
// and its directory lies inside it.
void check_ttf(const std::string &path)
{
    std::vector<unsigned char> v;
    if (!slurp(path, v))
        fail("cannot read", path);
    if (v.size() % 4 || v.size() < 12)
        fail("ttf length not a whole number of words", path);
    uint32_t s = 0;
    for (size_t o = 0; o < v.size(); o += 4)
        s += be32(v, o);
    if (s != 0xB1B0AFBA)
        fail("ttf checksum", path);
    // 10 to 15 tables; a bitmap-only face has no glyf and loca, and under
    // -be no bitmaps either: 8.
    const uint16_t n = be16(v, 4);
    if (be32(v, 0) != 0x00010000 || n < 8 || n > 15 || v.size() < 12 + 16 * size_t(n))
        fail("ttf header", path);
    for (size_t i = 0; i < n; i++) {
        const uint64_t off = be32(v, 12 + 16 * i + 8), len = be32(v, 12 + 16 * i + 12);
        if (off % 4 || off + len > v.size())
            fail("ttf table outside the file", path);
    }
}

// A bmf file under its final name is whole: header, the full hash table, and
// every slot pointing into the glyph area.
void check_bmf(const std::string &path)
{
    std::vector<unsigned char> v;
    if (!slurp(path, v))
        fail("cannot read", path);
    if (v.size() < 38 || be32(v, 0) != 0x7C42653B)
        fail("bmf header", path);
    const uint32_t H = be32(v, 4);
    const uint64_t slots = uint64_t(be16(v, 22)) + 1;
    if (H != 38u + be16(v, 8) + be16(v, 10) || (slots & (slots - 1)))
        fail("bmf header fields", path);
    const uint64_t area = H + 8 * slots;
    if (v.size() < area)
        fail("bmf hash table cut short", path);
    for (uint64_t k = 0; k < slots; k++) {
        const uint32_t r = be32(v, H + 8 * k);
        if (r != 0xFFFFFFFF && (r < area || r > v.size()))
            fail("bmf slot outside the glyph area", path);
    }
}

// A BDF file under its final name is whole: framed by STARTFONT and ENDFONT.
void check_bdf(const std::string &path)
{
    std::vector<unsigned char> v;
    if (!slurp(path, v))
        fail("cannot read", path);
    const std::string s(v.begin(), v.end());
    if (s.rfind("STARTFONT 2.1\n", 0) != 0 || s.size() < 8 || s.substr(s.size() - 8) != "ENDFONT\n")
        fail("BDF file not framed", path);
}

}

void fuzz_run(bool be)
{
    std::string ofn = scratch + "/o";
    std::vector<std::string> args{"glyphwain"};
    if (be) {
        // The BDF files too: they come from the same records, by more code.
        args.push_back("-be");
        args.push_back("--bdf");
    }
    args.push_back(inp);
    args.push_back(ofn);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    logbuf log{verbose ? stdout : nullptr, {}};
    const int st = run_main(static_cast<int>(args.size()), argv.data(), log);
    std::string last_line, cur_line = log.text;
    if (!cur_line.empty() && cur_line.back() == '\n') {
        cur_line.pop_back();
        const size_t nl = cur_line.rfind('\n');
        last_line = nl == std::string::npos ? cur_line : cur_line.substr(nl + 1);
        cur_line.clear();
    }

    const char *mode = be ? "(-be)" : "(ttf)";
    if (st != 0 && st != 1)
        fail("exit status", std::to_string(st) + mode);
    if (!verbose) {
        if (!cur_line.empty())
            fail("unterminated last line", cur_line + mode);
        if (st == 0 && last_line != "complete")
            fail("status 0 without complete:", last_line + mode);
        if (st == 1 && last_line.rfind("error : ", 0) != 0)
            fail("status 1 without an error line:", last_line + mode);
    }

    bool have_ttf = false;
    for (const std::string &f : list_dir()) {
        const std::string p = scratch + "/" + f;
        if (f == "in")
            continue;
        if (f.find(".tmp") != std::string::npos)
            fail("temporary file left", p + mode);
        if (f == "o.ttf") {
            have_ttf = true;
            check_ttf(p);
        } else if (f.rfind("o_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".bdf") {
            if (!be)
                fail("BDF file without --bdf", p);
            check_bdf(p);
        } else if (f.rfind("o_", 0) == 0) {
            if (!be)
                fail("bmf file without -be", p);
            check_bmf(p);
        } else {
            fail("unexpected file", p + mode);
        }
        unlink(p.c_str());
    }
    // A classic bitmap face has no TrueType to write: its -be run writes bmf
    // files only and never opens the ttf (its lines are not kept when verbose).
    const bool classic =
        be && (verbose || log.text.find("open for output(ttf)") == std::string::npos);
    if (st == 0 && !have_ttf && !classic)
        fail("complete without the ttf", mode);
    // Without -be nothing can fail once the ttf is under its name.
    if (st == 1 && !be && have_ttf)
        fail("error after the ttf was complete", mode);
}

namespace {
void rm_scratch()
{
    if (scratch.empty())
        return;
    for (const std::string &f : list_dir())
        unlink((scratch + "/" + f).c_str());
    rmdir(scratch.c_str());
}

}

void fuzz_setup()
{
    const char *m = std::getenv("GW_FUZZ_MODE");
    if (m && std::strcmp(m, "ttf") == 0)
        run_be = false;
    else if (m && std::strcmp(m, "be") == 0)
        run_ttf = false;
    else if (m && *m && std::strcmp(m, "both") != 0) {
        std::fprintf(stderr, "gw_fuzz: GW_FUZZ_MODE must be ttf, be or both\n");
        std::exit(2);
    }
    const char *v = std::getenv("GW_FUZZ_VERBOSE");
    verbose = v && *v && std::strcmp(v, "0") != 0;

    // No output of an input this small comes near 1 GiB: a run that writes
    // without end is stopped by SIGXFSZ, which libFuzzer reports.
    rlimit fs{rlim_t(1) << 30, rlim_t(1) << 30};
    if (setrlimit(RLIMIT_FSIZE, &fs) != 0) {
        std::perror("gw_fuzz: setrlimit");
        std::exit(2);
    }

    const char *t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/gw_fuzz.XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("gw_fuzz: mkdtemp");
        std::exit(2);
    }
    scratch = tmpl;
    inp = scratch + "/in";
    std::atexit(rm_scratch);
}

void fuzz_input(const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(inp.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        fail("cannot write the input", inp);
}

bool fuzz_mode(bool be)
{
    return be ? run_be : run_ttf;
}
