#include "run/run.h"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include "bmf_out/bmf.h"
#include "run/io.h"
#include "run/state.h"
#include "sfnt_in/locate.h"
#include "ttf_out/dir.h"
#include "ttf_out/emit.h"
#include "ttf_out/plan.h"

void quit(const char *msg)
{
    int status = 0;
    if (*msg) {
        std::printf("error : %s\n", msg);
        status = msg == usage_txt ? 2 : 1;
    } else {
        std::printf("complete\n");
    }
    std::fflush(stdout);
    throw run_end{status};
}

// Opens ifn for reading; only a regular file will do, since the run reads
// it by absolute position and opens it a second time for the bitmap export.
void open_inp()
{
    ifp = std::fopen(ifn.c_str(), "rb");
    struct stat st;
    if (ifp && fstat(fileno(ifp), &st) == 0 && S_ISREG(st.st_mode)) {
        ifsize = static_cast<uint64_t>(st.st_size);
        return;
    }
    if (ifp)
        std::fclose(ifp);
    ifp = nullptr;
    quit("cannot open inp-file");
}

void close_inp()
{
    if (ifp)
        std::fclose(ifp);
    ifp = nullptr;
}

static void run_seq(int argc, char **argv)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++)
        if (std::strcmp(argv[i], "-be") == 0)
            bef = 1;
    if (argc - i < 2)
        quit(usage_txt);
    ifn = argv[i];
    ofn = argv[i + 1];

    open_inp();
    find_top(ifp);
    plan_tbl();
    emit_ttf();
    write_dir();
    if (bef) {
        bmf_phase();
        close_inp();
    }
    quit("");
}

int run_main(int argc, char **argv)
{
    reset_run();
    int status = 1;
    try {
        run_seq(argc, argv);
    } catch (const run_end &e) {
        status = e.status;
    }
    close_inp();
    of_drop(out);
    return status;
}
