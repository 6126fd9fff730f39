#include "fuzz_kit.h"
#include <glyphwain/convert.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const uint8_t *inp = nullptr;   // the input of the current call
size_t inp_len = 0;
bool run_ttf = true, run_be = true;
bool verbose = false;
int threads = 1;
bool all_tables = false;

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "gw_fuzz: invariant broken: %s %s\n", what, detail.c_str());
    __builtin_trap();
}

uint32_t be32(const std::vector<unsigned char> &v, size_t o)
{
    return uint32_t(v[o]) << 24 | uint32_t(v[o + 1]) << 16 | uint32_t(v[o + 2]) << 8 | v[o + 3];
}

uint16_t be16(const std::vector<unsigned char> &v, size_t o)
{
    return static_cast<uint16_t>(v[o] << 8 | v[o + 1]);
}

// A TrueType output is whole: its words sum to the magic and its directory
// lies inside it.
void check_ttf(const std::vector<unsigned char> &v, const std::string &path)
{
    if (v.size() % 4 || v.size() < 12)
        fail("ttf length not a whole number of words", path);
    uint32_t s = 0;
    for (size_t o = 0; o < v.size(); o += 4)
        s += be32(v, o);
    if (s != 0xB1B0AFBA)
        fail("ttf checksum", path);
    // 10 to 15 tables; a bitmap-only face has no glyf and loca, and under
    // -be no bitmaps either: 8. Every table of the input with --all-tables.
    const uint16_t n = be16(v, 4);
    if (be32(v, 0) != 0x00010000 || n < 8 || (n > 15 && !all_tables) ||
        v.size() < 12 + 16 * size_t(n))
        fail("ttf header", path);
    for (size_t i = 0; i < n; i++) {
        const uint64_t off = be32(v, 12 + 16 * i + 8), len = be32(v, 12 + 16 * i + 12);
        if (off % 4 || off + len > v.size())
            fail("ttf table outside the file", path);
    }
}

// A bmf output is whole: header, the full hash table, and every slot
// pointing into the glyph area.
void check_bmf(const std::vector<unsigned char> &v, const std::string &path)
{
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
void check_bdf(const std::vector<unsigned char> &v, const std::string &path)
{
    const std::string s(v.begin(), v.end());
    if (s.rfind("STARTFONT 2.1\n", 0) != 0 || s.size() < 8 || s.substr(s.size() - 8) != "ENDFONT\n")
        fail("BDF file not framed", path);
}

}

void fuzz_run(bool be)
{
    glyphwain::options o;
    o.be = be;
    // The BDF files too: they come from the same records, by more code.
    o.bdf = be;
    o.jobs = threads;
    o.all_tables = all_tables;
    o.output = "o";
    glyphwain::mem_sink sink;
    const glyphwain::result r = glyphwain::convert(inp, inp_len, o, sink);
    if (verbose)
        std::fwrite(r.lines.data(), 1, r.lines.size(), stdout);
    const int st = r.status;
    std::string last_line, cur_line = r.lines;
    if (!cur_line.empty() && cur_line.back() == '\n') {
        cur_line.pop_back();
        const size_t nl = cur_line.rfind('\n');
        last_line = nl == std::string::npos ? cur_line : cur_line.substr(nl + 1);
        cur_line.clear();
    }

    const char *mode = be ? "(-be)" : "(ttf)";
    if (st != 0 && st != 1)
        fail("exit status", std::to_string(st) + mode);
    if (!cur_line.empty())
        fail("unterminated last line", cur_line + mode);
    if (st == 0 && last_line != "complete")
        fail("status 0 without complete:", last_line + mode);
    if (st == 1 && last_line.rfind("error : ", 0) != 0)
        fail("status 1 without an error line:", last_line + mode);
    // A failed run keeps nothing: no output is passed off as done. The one
    // exception is -be on a face without strikes, which keeps its .ttf
    // alone, and says so.
    const bool ttf_only = r.diagnostics.find("o: no bitmap strikes; o.ttf holds the outlines") !=
                          std::string::npos;
    if (st == 1 && !sink.outputs.empty() &&
        !(ttf_only && sink.outputs.size() == 1 && sink.outputs[0].name == "o.ttf"))
        fail("outputs kept by a failed run:", sink.outputs[0].name + mode);

    bool have_ttf = false, any_ttf = false;
    for (const glyphwain::output &f : sink.outputs) {
        const std::string &n = f.name;
        const bool ttf_name = n.size() > 4 && n.compare(n.size() - 4, 4, ".ttf") == 0;
        const bool bdf_name = n.size() > 4 && n.compare(n.size() - 4, 4, ".bdf") == 0;
        if (n == "o.ttf" || (ttf_name && n.rfind("o_", 0) == 0)) {
            // A classic family's styles get o_<Style>.ttf beside o.ttf.
            if (n == "o.ttf" && have_ttf)
                fail("ttf written twice", mode);
            have_ttf = have_ttf || n == "o.ttf";
            any_ttf = true;
            check_ttf(f.bytes, n);
        } else if (bdf_name && n.rfind("o_", 0) == 0) {
            if (!be)
                fail("BDF file without --bdf", n);
            check_bdf(f.bytes, n);
        } else if (n.rfind("o_", 0) == 0) {
            if (!be)
                fail("bmf file without -be", n);
            check_bmf(f.bytes, n);
        } else {
            fail("unexpected output", n + mode);
        }
    }
    // A classic bitmap face writes one .ttf per style, o.ttf only for a plain
    // style, and never opens the ttf of an sfnt face; without -be it
    // completes with one at least.
    const bool classic = r.lines.find("open for output(ttf)") == std::string::npos;
    if (st == 0 && !have_ttf && !classic)
        fail("complete without the ttf", mode);
    if (st == 0 && !be && classic && !any_ttf)
        fail("classic face complete without a ttf", mode);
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
    const char *a = std::getenv("GW_FUZZ_ALL_TABLES");
    all_tables = a && *a && std::strcmp(a, "0") != 0;
    const char *t = std::getenv("GW_FUZZ_THREADS");
    threads = t && *t ? std::atoi(t) : 1;
    if (threads < 1 || threads > 64) {
        std::fprintf(stderr, "gw_fuzz: GW_FUZZ_THREADS must be 1 to 64\n");
        std::exit(2);
    }
}

void fuzz_input(const uint8_t *data, size_t size)
{
    inp = data;
    inp_len = size;
}

bool fuzz_mode(bool be)
{
    return be ? run_be : run_ttf;
}
