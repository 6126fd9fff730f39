#include "sfnt_in/b.h"
#include "sfnt_in/c.h"
