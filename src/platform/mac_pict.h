// The pictorial Mac encodings, Symbol and Zapf Dingbats, after Apple's
// tables (SYMBOL.TXT version c02, DINGBATS.TXT).
#pragma once
#include <cstdint>

// The Unicode value of a Symbol byte, or -1 where the table has no single
// character (0x80-0x9F, 0xFF, and the sans-serif 0xE2-0xE4, which Apple
// gives as a character and a variant tag). Control codes stand for
// themselves, as in Mac Roman.
int32_t mac_symbol_uni(uint8_t c);

// The same for a Zapf Dingbats byte.
int32_t mac_dingbats_uni(uint8_t c);
