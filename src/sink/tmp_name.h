// The temporary name an output of the file sink has until the run
// completes: its final name and this, the X's made unique by mkstemp. The
// face names of --all-faces leave room for it.
#pragma once

inline constexpr char tmp_suffix[] = ".tmpXXXXXX";
