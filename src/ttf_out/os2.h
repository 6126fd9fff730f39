// The OS/2 table written for an input that has none.
#pragma once

inline constexpr int os2_len = 86;

// Fills the 86 bytes of the default version 1 OS/2 table into p.
void make_os2(unsigned char *p);
