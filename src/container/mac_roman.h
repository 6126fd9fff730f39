// Mac Roman text (resource names) as UTF-8, for the lines a run prints and
// the names the bmf files carry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Control characters become '?', so that a name cannot steer a terminal.
std::string mac_roman_utf8(const std::string &s);

// The Unicode value of a Mac Roman code, by Apple's table (ASCII as it is).
uint32_t mac_roman_cp(uint8_t c);

// Every byte as its character, control characters included: ASCII text
// stays as it is.
std::string mac_roman_text(std::string_view s);

// Appends the UTF-8 form of a code point below U+10000.
void put_utf8(std::string &u, uint32_t cp);
