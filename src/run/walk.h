// The files an --into run converts: each INPUT, a file or a folder walked
// in name order, less the companions its files are read with. Part of the
// file layer: the core never walks a folder.
#pragma once
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>
#include "base/log.h"

struct walk_file {
    std::string path;   // as it is opened: the argument and the names below it
    std::string rel;    // the path below the folder argument, or a file argument's base name
};

using file_id = std::pair<dev_t, ino_t>;

struct walk_out {
    std::vector<walk_file> files;   // in input order
    // Every file met, inputs and companions alike, and a file argument's
    // companions: what no output of the run may replace.
    std::set<file_id> seen;
};

// Walks each of args into w. A folder's entries are taken in byte order of
// their names, a subfolder's files at its place; the folder skip (the
// output folder, when it lies inside an input folder) and symbolic links
// to folders are not walked, nor is a folder met again below itself. A
// companion (._X beside X, .AppleDouble/X beside X, __MACOSX/P/._X at the
// top of the tree P/X lies in) is no input while its main file is there;
// an orphan is. A FIFO, socket or device in a folder is passed over with
// a line on log's standard error. Any other argument is a file input,
// whether it can be opened or not: its run says why it cannot.
void walk_inputs(const std::vector<std::string> &args, const std::string &skip, walk_out &w,
                 logbuf &log);

// a/b, without a second slash when a ends with one.
std::string path_join(const std::string &a, const std::string &b);
