#include "ttf_out/emit.h"
