// Runs the built glyphwain in a scratch directory and captures its output.
#pragma once
#include <string>
#include <vector>

struct run_res {
    int status = -1;
    std::vector<std::string> lines;   // standard output, one entry per line
    std::string out;                  // standard output as written
    std::vector<std::string> err;     // standard error, one entry per line
    std::string last() const { return lines.empty() ? "" : lines.back(); }
    bool has(const std::string &l) const;
};

// args follow the program name; cwd is where it runs. A non-zero fsize_limit
// caps the size of files it may write (RLIMIT_FSIZE), to provoke write errors.
run_res run_gw(const std::vector<std::string> &args, const std::string &cwd,
               long fsize_limit = 0);

// How run_gw_as runs it, beyond the above: as another user (uid and gid
// both; -1 keeps ours), and killed by SIGALRM after that many seconds (0:
// never), so that a run that would block ends the test instead of hanging it.
struct run_how {
    long fsize_limit = 0;
    int uid = -1;
    unsigned alarm_s = 0;
};
run_res run_gw_as(const std::vector<std::string> &args, const std::string &cwd, const run_how &how);

// A fresh directory removed with everything in it when it goes out of scope.
struct scratch {
    std::string dir;
    scratch();
    ~scratch();
    std::string operator/(const std::string &name) const { return dir + "/" + name; }
    std::vector<std::string> files() const;   // names, sorted
};
