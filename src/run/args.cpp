#include "run/args.h"
#include <algorithm>
#include <cstring>
#include <thread>
#include "base/quit.h"

namespace {
// Strikes are exported on this many threads unless --jobs says otherwise.
constexpr unsigned default_jobs_max = 4;
constexpr long jobs_max = 64;

// N of --jobs=N: a positive decimal number, or 0 when it is not one.
int jobs_value(const char *v)
{
    if (!*v)
        return 0;
    long n = 0;
    for (const char *p = v; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        n = std::min(n * 10 + (*p - '0'), jobs_max);
    }
    return static_cast<int>(n);
}

// The value of an option of the form --name=value; an option that needs a
// value and has none prints the usage text.
bool opt_value(const char *a, const char *name, std::string &v)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(a, name, n) != 0 || (a[n] != 0 && a[n] != '='))
        return false;
    if (a[n] == 0 || a[n + 1] == 0)
        quit(usage_txt);
    v = a + n + 1;
    return true;
}
}

void read_args(int argc, char **argv, run_opts &o)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        std::string v;
        if (std::strcmp(a, "-be") == 0) {
            o.be = true;
        } else if (opt_value(a, "--jobs", v)) {
            o.jobs = jobs_value(v.c_str());
            if (o.jobs == 0)
                quit(usage_txt);
        } else if (std::strcmp(a, "--all-tables") == 0) {
            o.all = true;
        } else if (opt_value(a, "--face", v)) {
            o.face = v;
        } else if (std::strcmp(a, "--list") == 0) {
            o.what = o.what == rw_convert ? rw_list : o.what;
        } else if (std::strcmp(a, "--help") == 0) {
            o.what = rw_help;
            return;
        } else if (std::strcmp(a, "--version") == 0) {
            o.what = rw_version;
            return;
        }
        // Any other option is skipped.
    }
    const int need = o.what == rw_list ? 1 : 2;
    if (argc - i < need)
        quit(usage_txt);
    o.ifn = argv[i];
    if (need == 2)
        o.ofn = argv[i + 1];
    if (o.jobs == 0)
        o.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, default_jobs_max));
}
