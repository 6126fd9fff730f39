// Runs the built glyphwain in a scratch directory and captures its output.
#pragma once
#include <string>
#include <vector>

struct run_res {
    int status = -1;
    std::vector<std::string> lines;   // standard output, one entry per line
    std::string err;                  // standard error
    std::string last() const { return lines.empty() ? "" : lines.back(); }
    bool has(const std::string &l) const;
};

// args follow the program name; cwd is where it runs. A non-zero fsize_limit
// caps the size of files it may write (RLIMIT_FSIZE), to provoke write errors.
run_res run_gw(const std::vector<std::string> &args, const std::string &cwd,
               long fsize_limit = 0);

// A fresh directory removed with everything in it when it goes out of scope.
struct scratch {
    std::string dir;
    scratch();
    ~scratch();
    std::string operator/(const std::string &name) const { return dir + "/" + name; }
    std::vector<std::string> files() const;   // names, sorted
};
