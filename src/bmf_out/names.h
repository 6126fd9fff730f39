// The font's copyright, family and style strings, from the name table.
#pragma once

void get_names();
