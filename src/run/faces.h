// Which face of the input a run converts, and the --list lines.
#pragma once
#include <string>
#include <vector>
#include "base/log.h"
#include "classic/faces.h"
#include "container/face.h"
#include "sfnt_in/tbl.h"

// Every face of the input, numbered from 1 in this order: the sfnt faces
// the containers hold (or the one a scan for "true" finds when no
// container holds one), then the classic bitmap families.
struct all_faces {
    inp_file in;                        // the stream the sfnt faces lie in
    std::vector<face> sfnt;
    std::vector<classic_face> classic;  // in fs.in
    int64_t hit = -1;                   // the scan's "true", when it read the same stream
};

void gather_faces(const inp_file &file, const face_set &fs, all_faces &af);

// The face want names (its number, or its PostScript or full name, or a
// classic family's name), or by default the face that holds the scan's
// "true", else the first sfnt face whose version is "true", else the first
// face. Ends the run when there is none, or want names none.
size_t choose_face(const all_faces &af, const std::string &want);

// The sfnt of face n (below af.sfnt.size()), with its directory read;
// ends the run when it is not TrueType.
sfnt_font face_font(const all_faces &af, size_t n);

// The sfnt of face n (below af.sfnt.size()) with its directory read, of
// whatever version.
sfnt_font face_dir(const all_faces &af, size_t n);

// Whether face n is a classic family whose every font is a stub.
bool stub_face(const all_faces &af, size_t n);

// Prints one line per face; ends the run when there is none.
void list_faces(const all_faces &af, logbuf &log);

// " (the file's classic bitmap fonts are faces 3, 4)", or empty; stubs
// are not among them.
std::string classic_hint(const all_faces &af);

// What -be tells of a face n without strikes: the other faces of the file
// that have bitmaps, " (face 2 of the file has bitmaps)", then the classic
// ones as classic_hint tells them; empty when there are none, or face n
// has strikes.
std::string bitmap_hint(const all_faces &af, size_t n);
