// The command line's run timed inside its process: what a conversion
// costs without starting a program, the figure the Python module's calls
// are held against (bench/python.py).
//   gw_inproc ROUNDS [options] macttf DIR
// Round i writes DIR/i/o.ttf and the rest, new files (replacing a run's
// files costs more than writing them); each round's wall time is printed
// in seconds, one a line, and the runs' own lines go to /dev/null.
#include "run/cli.h"
#include "run/file_in.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const int rounds = std::atoi(argv[1]);
    const std::string dir = argv[argc - 1];
    FILE *null = std::fopen("/dev/null", "w");
    if (!null)
        return 2;
    for (int i = 0; i < rounds; i++) {
        const std::string sub = dir + "/" + std::to_string(i);
        std::string out = sub + "/o";
        if (mkdir(sub.c_str(), 0755) != 0)
            return 2;
        // run_args takes argv as main has it: the program's name first.
        std::vector<char *> args(argv + 1, argv + argc - 1);
        args.push_back(out.data());
        logbuf log{null, {}, null, {}};
        const auto t0 = std::chrono::steady_clock::now();
        glyphwain::file_sink sink;
        const int st = run_args(int(args.size()), args.data(), log, sink, convert_path);
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        if (st)
            return st;
        std::printf("%.6f\n", dt.count());
    }
    return 0;
}
