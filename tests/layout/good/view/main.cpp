#include "sfnt_in/rdr.h"
