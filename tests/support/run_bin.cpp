/*
 * Runs the built program as a child process and collects its exit status and both output streams,
 * in a scratch folder that lives as long as its object. Standard output comes through a pipe and
 * standard error through a temporary file, so only one stream has to be drained while the child
 * runs.
 */
#include "support/run_bin.h"
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

bool run_res::has(const std::string &l) const
{
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

run_res run_gw(const std::vector<std::string> &args, const std::string &cwd, long fsize_limit)
{
    int fd[2];
    if (pipe(fd) != 0)
        return {};
    FILE *ef = std::tmpfile();
    if (!ef)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(ef), 2);
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        if (fsize_limit) {
            // An ignored signal stays ignored across execv, so a write over the limit fails with
            // an error instead of killing the program.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl{rlim_t(fsize_limit), rlim_t(fsize_limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        std::vector<char *> av{const_cast<char *>(GW_BIN)};
        for (const std::string &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        execv(GW_BIN, av.data());
        _exit(127);
    }
    // While this end stayed open, the read loop would never see the end of output.
    close(fd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fd[0]);
    int st = 0;
    // Waiting before draining could hang on a child blocked by a full pipe.
    waitpid(pid, &st, 0);
    run_res r;
    std::rewind(ef);
    while ((n = static_cast<ssize_t>(std::fread(buf, 1, sizeof buf, ef))) > 0)
        r.err.append(buf, size_t(n));
    std::fclose(ef);
    // A death by signal 15 gives 143.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    size_t p = 0;
    while (p < out.size()) {
        size_t e = out.find('\n', p);
        if (e == std::string::npos)
            e = out.size();
        r.lines.push_back(out.substr(p, e - p));
        p = e + 1;
    }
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
    // Restores the owner's access to the folder, without which it could not be emptied.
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
