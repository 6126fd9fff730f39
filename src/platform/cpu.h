// Where a new thread runs. Linux starts a thread on the CPU of the thread
// that made it, where it waits, up to milliseconds, until its maker is
// preempted.
#pragma once

// Lets a thread just made run at once.
void let_run();
