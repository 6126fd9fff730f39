// Finding the sfnt inside the input file.
#pragma once
#include <cstdio>

// Sets top to the lowest multiple of 4 at which the file's whole 256-byte
// blocks hold the version word "true"; ends the run when there is none.
void find_top(FILE *fp);
