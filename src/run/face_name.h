// The names --all-faces gives each face's outputs.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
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

// A face's own name and the endings of every output a run of it may write
// (".ttf", "_12", "_12.bdf", ...), before the name is made unique.
struct face_stem {
    std::string name;
    std::vector<std::string> outs;
};

std::vector<face_stem> face_stems(all_faces &af);

// The names taken so far, as whole paths (outputname-<face name>, and with
// each output's ending), so that the faces of several files settled one
// after another in one of these never write one name.
struct names_taken {
    std::set<std::string> names, files;
    // Per name and room, the suffix below which every name is taken: a
    // file of many faces of one name is not walked again for each.
    std::map<std::pair<std::string, long>, int> from;
};

// face_names of the faces st tells of, for outputs named ofn-<face name>,
// free of every name t holds, which takes theirs.
std::vector<std::string> settle_names(const std::vector<face_stem> &st, const std::string &ofn,
                                      names_taken &t);
