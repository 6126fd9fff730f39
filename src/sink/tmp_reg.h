// The temporary files of every run in the process, where a signal handler
// can reach them: a signal that ends the process removes them first.
#pragma once

// Enters path (copied); the slot to give tmp_reg_drop, or -1 when every
// slot is taken.
int tmp_reg_add(const char *path);

// Forgets the path of slot (-1: none), once its file is renamed or removed.
void tmp_reg_drop(int slot);

// Removes every entered file, as a signal does; only for a process about
// to end, and safe in a signal handler.
void tmp_reg_clear();

// SIGINT, SIGTERM, SIGHUP and SIGXFSZ remove every entered file, then end
// the process as the signal would have. A signal the process ignores stays
// ignored.
void tmp_reg_on_signals();
