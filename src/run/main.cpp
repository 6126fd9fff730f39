#include <cstdio>
#include "run/run.h"

int main(int argc, char **argv)
{
    logbuf log{stdout, {}};
    return run_main(argc, argv, log);
}
