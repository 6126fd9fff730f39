#include "platform/cpu.h"
#include <sched.h>

int this_cpu()
{
    return sched_getcpu();
}

void let_run()
{
    sched_yield();
}

void leave_cpu(int cpu)
{
    cpu_set_t all;
    if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof all, &all) != 0)
        return;
    cpu_set_t other = all;
    CPU_CLR(cpu, &other);
    if (CPU_COUNT(&other) == 0 || sched_getcpu() != cpu)
        return;
    if (sched_setaffinity(0, sizeof other, &other) == 0)
        sched_setaffinity(0, sizeof all, &all);
}
