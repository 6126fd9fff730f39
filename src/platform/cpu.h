// Where a new thread runs. Linux starts a thread on the CPU of the thread
// that made it, and on some machines the balancer takes milliseconds to
// move one of the two, which they then spend sharing that CPU.
#pragma once

// The CPU the calling thread runs on, or -1 when the system does not say.
int this_cpu();

// Lets a thread just made run at once. Made on its maker's CPU, it would
// otherwise wait there, up to milliseconds, until its maker is preempted.
void let_run();

// Moves the calling thread off CPU cpu (its maker's, as this_cpu gave it
// before making it), then lets it run anywhere it could before, so the
// system may still place it as it likes afterwards. Does nothing when cpu
// is -1 or the thread may run on no other CPU.
void leave_cpu(int cpu);
