// Steps a run takes once per face (a directory read, a cmap chosen),
// counted in test builds so that a test can hold a run to it. Elsewhere
// counting is nothing.
#pragma once
#include <string>

#ifdef GW_COUNT
void count_step(const char *what);
// How many times what was counted since the last reset.
int step_count(const std::string &what);
void count_reset();
#else
inline void count_step(const char *) {}
#endif
