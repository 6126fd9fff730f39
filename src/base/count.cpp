#include "base/count.h"
#ifdef GW_COUNT
#include <map>
#include <mutex>

namespace {
// A test's tally, shared by the threads a run starts.
std::mutex mu;
std::map<std::string, int> counts;
}

void count_step(const char *what)
{
    std::lock_guard<std::mutex> l(mu);
    counts[what]++;
}

int step_count(const std::string &what)
{
    std::lock_guard<std::mutex> l(mu);
    const auto it = counts.find(what);
    return it == counts.end() ? 0 : it->second;
}

void count_reset()
{
    std::lock_guard<std::mutex> l(mu);
    counts.clear();
}
#endif
