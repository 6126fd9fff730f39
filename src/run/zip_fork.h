// Where a zip made on a Mac keeps a file's resource fork once unzipped
// elsewhere: __MACOSX/<the file's path below the zip's top>/._name, under
// the top folder of the unzipped tree.
#pragma once
#include <string>
#include <vector>

// The paths D/__MACOSX/<path below D, its last part as ._name> for each
// directory D above the input's real path, nearest first (at most
// macosx_levels of them); none when the real path cannot be found.
inline constexpr int macosx_levels = 64;
std::vector<std::string> macosx_paths(const std::string &ifn);
