// The names --all-faces gives each face's outputs.
#pragma once
#include <string>
#include <vector>
#include "run/faces.h"

// Every character of s outside A-Za-z0-9._- (a UTF-8 sequence counting as
// one) becomes '_'.
std::string safe_name(const std::string &s);

// One name per face of af, in --list order: the PostScript name, else the
// family and style, else "face<N>"; a classic family's FOND name. A name
// met again gets -2, -3, ... so that no two faces write the same files.
std::vector<std::string> face_names(const all_faces &af);
