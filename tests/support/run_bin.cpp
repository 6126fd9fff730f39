#include "support/run_bin.h"
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

bool run_res::has(const std::string &l) const
{
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

namespace {
std::vector<std::string> split_lines(const std::string &out)
{
    std::vector<std::string> v;
    size_t p = 0;
    while (p < out.size()) {
        size_t e = out.find('\n', p);
        if (e == std::string::npos)
            e = out.size();
        v.push_back(out.substr(p, e - p));
        p = e + 1;
    }
    return v;
}
}

run_res run_gw(const std::vector<std::string> &args, const std::string &cwd, long fsize_limit)
{
    return run_gw_as(args, cwd, run_how{fsize_limit});
}

run_res run_gw_as(const std::vector<std::string> &args, const std::string &cwd, const run_how &how)
{
    int fd[2];
    // Standard error goes to a file, read once the run is over: a second
    // pipe would need both read at once.
    FILE *errf = std::tmpfile();
    if (!errf || pipe(fd) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        dup2(fileno(errf), 2);
        close(fd[0]);
        close(fd[1]);
        if (how.uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(how.uid)) != 0 ||
                             setuid(uid_t(how.uid)) != 0))
            _exit(126);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        if (how.fsize_limit) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl{rlim_t(how.fsize_limit), rlim_t(how.fsize_limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        if (how.alarm_s)
            alarm(how.alarm_s);
        std::vector<char *> av{const_cast<char *>(GW_BIN)};
        for (const std::string &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        execv(GW_BIN, av.data());
        _exit(127);
    }
    close(fd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fd[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    run_res r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.lines = split_lines(out);
    r.out = std::move(out);
    std::string err;
    std::rewind(errf);
    size_t k;
    while ((k = std::fread(buf, 1, sizeof buf, errf)) > 0)
        err.append(buf, k);
    std::fclose(errf);
    // Still shown, as before it was captured: a sanitizer's report among it.
    std::fwrite(err.data(), 1, err.size(), stderr);
    r.err = split_lines(err);
    return r;
}

scratch::scratch()
{
    std::string t = (std::filesystem::temp_directory_path() / "gwtestXXXXXX").string();
    dir = mkdtemp(t.data());
}

scratch::~scratch()
{
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
}

std::vector<std::string> scratch::files() const
{
    std::vector<std::string> v;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}
