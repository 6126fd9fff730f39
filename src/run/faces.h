// Which face of the input a run converts, and the --list lines.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "base/log.h"
#include "classic/faces.h"
#include "container/face.h"
#include "sfnt_in/sfnt_face.h"

// Every face of the input, numbered from 1 in this order: the sfnt faces
// the containers hold (or the one a scan for "true" finds when no
// container holds one), then the classic bitmap families.
struct all_faces {
    inp_file in;                        // the stream the sfnt faces lie in
    std::vector<face> sfnt;
    std::vector<classic_face> classic;  // in fs.in
    int64_t hit = -1;                   // the scan's "true", when it read the same stream
    // Each sfnt face as read, the first time the run needs it; null until
    // then, or when keeping it would hold more than the cap below.
    std::vector<std::shared_ptr<const sfnt_face>> read;
    uint64_t held = 0;                  // directory entries the faces kept hold
    std::vector<std::optional<face_info>> info;   // what --list shows, once read
};

void gather_faces(const inp_file &file, const face_set &fs, all_faces &af);

// The face want names (its number, or its PostScript or full name, or a
// classic family's name), or by default the face that holds the scan's
// "true", else the first sfnt face whose version is "true", else the first
// face. Ends the run when there is none, or want names none.
size_t choose_face(all_faces &af, const std::string &want);

// Face n (below af.sfnt.size()), of whatever version, read once: it is kept
// while the directories kept hold no more entries than the input has room
// for (many faces may share the same bytes), and read again past that.
std::shared_ptr<const sfnt_face> face_at(all_faces &af, size_t n);

// What --list shows of face n, read once (a conversion alone needs none).
const face_info &info_at(all_faces &af, size_t n);

// face_at, for a conversion: ends the run when the face is not TrueType.
std::shared_ptr<const sfnt_face> face_font(all_faces &af, size_t n);

// Whether face n is a classic family whose every font is a stub.
bool stub_face(const all_faces &af, size_t n);

// Prints one line per face; ends the run when there is none.
void list_faces(all_faces &af, logbuf &log);

// " (the file's classic bitmap fonts are faces 3, 4)", or empty; stubs
// are not among them.
std::string classic_hint(const all_faces &af);

// What -be tells of a face n without strikes: the other faces of the file
// that have bitmaps, " (face 2 of the file has bitmaps)", then the classic
// ones as classic_hint tells them; empty when there are none, or face n
// has strikes.
std::string bitmap_hint(all_faces &af, size_t n);
