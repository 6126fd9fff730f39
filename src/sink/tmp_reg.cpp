#include "sink/tmp_reg.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// Preallocated, as a handler may not allocate or take a lock: a slot holds a
// path the handler takes by an exchange, so that it and the thread that
// drops the entry never both own it. A run keeps a path for each of its
// outputs until it ends.
constexpr int reg_slots = 65536;
std::atomic<char *> reg[reg_slots];
std::atomic<int> reg_hint{0};   // where the last free slot was found

extern "C" void on_signal(int sig)
{
    const int saved = errno;
    tmp_reg_clear();
    errno = saved;
    // SA_RESETHAND gave the signal back its default action; blocked until
    // the handler returns, it then ends the process.
    raise(sig);
}
}

void tmp_reg_clear()
{
    for (std::atomic<char *> &s : reg)
        if (char *p = s.exchange(nullptr))
            unlink(p);   // the path stays allocated: the process is ending
}

int tmp_reg_add(const char *path)
{
    char *p = strdup(path);
    if (!p)
        return -1;
    const int from = reg_hint.load(std::memory_order_relaxed);
    for (int k = 0; k < reg_slots; k++) {
        const int i = (from + k) % reg_slots;
        char *none = nullptr;
        if (reg[i].compare_exchange_strong(none, p)) {
            reg_hint.store(i + 1, std::memory_order_relaxed);
            return i;
        }
    }
    std::free(p);
    return -1;
}

void tmp_reg_drop(int slot)
{
    if (slot < 0 || slot >= reg_slots)
        return;
    std::free(reg[slot].exchange(nullptr));
}

void tmp_reg_on_signals()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
}
