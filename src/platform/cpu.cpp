/*
 * Yields the calling thread's CPU through the scheduler, ignoring the result.
 */
#include "platform/cpu.h"
#include <sched.h>

void let_run()
{
    sched_yield();
}
