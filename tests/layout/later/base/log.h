#pragma once
#include "run/shell.h"
