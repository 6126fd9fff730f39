// Mac Roman text (resource names) as UTF-8, for the lines a run prints.
#pragma once
#include <string>

// Control characters become '?', so that a name cannot steer a terminal.
std::string mac_roman_utf8(const std::string &s);
