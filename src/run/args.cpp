/*
 * Reads the arguments that start with '-' into run_opts one by one, up to the first that does not,
 * then shares out what is left as operands: inputs with --into, otherwise a font and, unless
 * listing, an output name. Options that exclude each other are compared only after that walk, so
 * their order does not matter. Mistakes that end the run go through usage_err, which does not
 * return; unknown options and extra operands only get a line.
 */
#include "run/args.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "base/quit.h"

namespace {

// N of --jobs=N: a positive decimal number, or 0 when it is not one.
int jobs_value(const char *v)
{
    if (!*v)
        return 0;
    long n = 0;
    for (const char *p = v; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        // Capped after each digit, so n stays at most jobs_max however many digits follow, while
        // the loop still reaches and refuses a later non-digit.
        n = std::min(n * 10 + (*p - '0'), long(jobs_max));
    }
    return static_cast<int>(n);
}

// Ends the run with the usage text, after a line on standard error that
// says what was wrong.
[[noreturn]] void usage_err(logbuf &log, const std::string &what, const char *reason)
{
    ldiag(log, "%s: %s (see glyphwain --help)", what.c_str(), reason);
    quit(usage_txt);
}

// The value of an option of the form --name=value; an option that needs a
// value and has none prints the usage text.
bool opt_value(const char *a, const char *name, std::string &v, logbuf &log,
               const char *what = "N")
{
    // The name must be followed by the end or by '=', so "--jobsx" is not taken for --jobs. In
    // "--jobs=8" n is 6, a[6] is '=' and the value starts at a + 7.
    const size_t n = std::strlen(name);
    if (std::strncmp(a, name, n) != 0 || (a[n] != 0 && a[n] != '='))
        return false;
    // Both "--jobs" and "--jobs=" end here: a value is never looked for in the next argument.
    if (a[n] == 0 || a[n + 1] == 0)
        usage_err(log, a, (std::string("needs a value, as in ") + name + "=" + what).c_str());
    v = a + n + 1;
    return true;
}
}

void read_args(int argc, char **argv, run_opts &o, logbuf &log)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const char *a = argv[i];
        std::string v;
        if (std::strcmp(a, "-be") == 0) {
            o.be = true;
        } else if (std::strcmp(a, "--bdf") == 0) {
            o.bdf = true;
        } else if (opt_value(a, "--jobs", v, log)) {
            o.jobs = jobs_value(v.c_str());
            if (o.jobs == 0)
                usage_err(log, a, "N must be a positive number");
        } else if (std::strcmp(a, "--all-tables") == 0) {
            o.all_tables = true;
        } else if (std::strcmp(a, "--all-faces") == 0) {
            o.all_faces = true;
        } else if (std::strcmp(a, "--outline") == 0) {
            o.outline = true;
        } else if (opt_value(a, "--into", v, log, "DIR")) {
            o.into = v;
        } else if (opt_value(a, "--report", v, log, "FILE.json")) {
            o.report = v;
        } else if (std::strcmp(a, "--quiet") == 0) {
            o.quiet = true;
        } else if (std::strcmp(a, "--woff2") == 0) {
            o.woff2 = true;
        } else if (opt_value(a, "--face", v, log)) {
            o.face = v;
        } else if (std::strcmp(a, "--list") == 0) {
            o.what = o.what == rw_convert ? rw_list : o.what;
        } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            // Returns before the operand checks, so --help needs no operands and whatever follows
            // it is not read.
            o.what = rw_help;
            return;
        } else if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0) {
            o.what = rw_version;
            return;
        } else {
            ldiag(log, "%s: unknown option, skipped", a);
        }
    }
    if (o.all_faces && !o.face.empty())
        usage_err(log, "--face and --all-faces", "one or the other");
    if (!o.into.empty()) {
        // --into converts all faces of its inputs, which leaves no room for picking one or for
        // listing.
        if (!o.face.empty() || o.what == rw_list)
            usage_err(log, o.face.empty() ? "--list and --into" : "--face and --into",
                       "one or the other");
        if (i == argc)
            usage_err(log, "INPUT", "missing operand");
        o.inputs.assign(argv + i, argv + argc);
        o.all_faces = true;
        // 0 means that no --jobs was given, since a given value of 0 has ended the run above.
        if (o.jobs == 0)
            o.jobs = default_jobs();
        return;
    }
    // Reached only without --into, which returned above.
    if (o.quiet || !o.report.empty())
        usage_err(log, o.quiet ? "--quiet" : "--report", "only with --into");
    const int need = o.what == rw_list ? 1 : 2;
    if (argc - i < need) {
        if (need == 1)
            usage_err(log, "macttf", "missing operand");
        // A single operand counts as the font, so the output name is the one reported missing.
        if (argc - i == 1)
            usage_err(log, "outputname", "missing operand");
        usage_err(log, "macttf and outputname", "missing operands");
    }
    o.ifn = argv[i];
    if (need == 2) {
        o.ofn = argv[i + 1];
        // Still the name: only the options ahead of the operands are options.
        if (o.ofn[0] == '-')
            ldiag(log, "%s: taken as outputname (options go ahead of the operands)", o.ofn.c_str());
    }
    for (int k = i + need; k < argc; k++)
        ldiag(log, "%s: extra operand, ignored", argv[k]);
    if (o.jobs == 0)
        o.jobs = default_jobs();
}
