#pragma once
#include "sfnt_in/b.h"
