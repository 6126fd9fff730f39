// The names --all-faces gives each face's outputs.
#pragma once
#include <string>
#include <vector>
#include "run/faces.h"

// Every character of s outside A-Za-z0-9._- (a UTF-8 sequence counting as
// one) becomes '_'.
std::string safe_name(const std::string &s);

// Face i's own name, before face_names makes it unique and cuts it: its
// PostScript name, else its family and style, else "face<N>"; a classic
// family's name; safe_name'd.
std::string face_name(all_faces &af, size_t i);

// One name per face of af, in --list order, for outputs named
// ofn-<face name>...: the PostScript name, else the family and style, else
// "face<N>"; a classic family's FOND name. A face whose name an earlier
// face has, or one of whose outputs an earlier face's would take, gets the
// next free -2, -3, ... The outputs counted are every file a run of the
// face may write, whatever its options (its .ttf files, each strike's bmf
// and BDF file, --outline's file of each strike, and --woff2's file beside
// each .ttf), so that its name is the same in every run. Each name is
// cut so that the face's longest output, under its temporary name, fits a
// file name.
std::vector<std::string> face_names(all_faces &af, const std::string &ofn);
