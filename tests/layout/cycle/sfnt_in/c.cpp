#include "c.h"
#include "sfnt_in/a.h"
