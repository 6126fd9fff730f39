#include "sfnt_in/rdr.h"
#include "shell.h"
