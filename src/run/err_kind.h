// The kind of each error line a run ends with, for callers that act on
// why a run or a face failed rather than on its text.
#pragma once
#include <string>
#include <glyphwain/convert.h>

// The kind of the message msg of an "error : " line; none for "".
glyphwain::error_kind kind_of(const std::string &msg);

// The kind's name as the README's table writes it: "not a font", ...
const char *kind_name(glyphwain::error_kind k);
