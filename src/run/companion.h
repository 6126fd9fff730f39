// Which names the AppleDouble companion that keeps a file's resource fork
// may have: the rule the file layer tries on the file system and the web
// build on the files it is given, with no file access of its own.
#pragma once
#include <string>
#include <vector>

// How many directories above the input a __MACOSX folder is looked for in.
inline constexpr int macosx_levels = 64;

// The companions of the input at path, in the order they are tried: ._name
// and .AppleDouble/name beside it (macOS, netatalk), then the one a zip made
// on a Mac keeps, D/__MACOSX/<path below D>/._name, for each directory D
// above real, nearest first. real is the input's path from the root (its
// real path on a file system); empty when it is not known, and then only
// the first two.
std::vector<std::string> companion_names(const std::string &path, const std::string &real);

// Whether a file of this name is a companion rather than a file of its
// own: ._name, or one inside a .AppleDouble or __MACOSX folder.
bool is_companion(const std::string &name);
