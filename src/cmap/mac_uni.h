// Codes of a Macintosh cmap subtable as Unicode, by the subtable's script.
#pragma once
#include <cstdint>
#include <vector>

// The script's name for the run's line, or null when no converter takes it:
// Roman through the Apple Roman table, Japanese through Apple's Shift-JIS,
// the others that have a charset table through that.
const char *mac_script_name(int script);

// uni[i] gets the character of codes[i] (at most 0xFF: one byte, else two,
// high byte first), or -1 when it is no single character of the script.
// False when the script has no converter.
bool mac_codes_uni(int script, const std::vector<uint32_t> &codes, std::vector<int32_t> &uni);
