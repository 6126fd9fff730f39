// Mac Roman after Apple's table: single codes, and text (resource names,
// the names the bmf files carry) as UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode value of a Mac Roman byte, after Apple's table (ROMAN.TXT):
// the byte itself below 0x80.
uint32_t mac_roman_uni(uint8_t c);

// Control characters become '?', so that a name cannot steer a terminal.
std::string mac_roman_utf8(const std::string &s);

// Every byte as its character, control characters included: ASCII text
// stays as it is.
std::string mac_roman_text(std::string_view s);

// Appends the UTF-8 form of a code point below U+10000.
void put_utf8(std::string &u, uint32_t cp);
