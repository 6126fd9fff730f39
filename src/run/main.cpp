#include <cstdio>
#include "run/run.h"

int main(int argc, char **argv)
{
    logbuf log{stdout, {}, stderr, {}};
    return run_main(argc, argv, log);
}
