// Which face of the input a run converts, and the --list lines.
#pragma once
#include <string>
#include "base/log.h"
#include "container/face.h"
#include "sfnt_in/tbl.h"

// A container checked out and holds at least one face.
bool has_faces(const face_set &fs);

// Sets font to the face the run converts: the one want names (its number
// in --list, or its PostScript or full name), or by default the face that
// holds the first aligned "true" of the file, else the first whose version
// is "true", else the first. Without faces the file is scanned for "true".
// Ends the run when the face is not there or is not TrueType.
void choose_face(const inp_file &file, const face_set &fs, const std::string &want,
                 sfnt_font &font);

// Prints one line per face; false when there is none.
bool list_faces(const inp_file &file, const face_set &fs, logbuf &log);
