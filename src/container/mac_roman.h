// Mac Roman after Apple's table: single codes, and text (resource names) as
// UTF-8 for the lines a run prints.
#pragma once
#include <cstdint>
#include <string>

// The Unicode value of a Mac Roman byte, after Apple's table (ROMAN.TXT):
// the byte itself below 0x80.
uint32_t mac_roman_uni(uint8_t c);

// Control characters become '?', so that a name cannot steer a terminal.
std::string mac_roman_utf8(const std::string &s);
