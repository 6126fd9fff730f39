// A build without the woff2 library (the web page's): every font is
// refused, so --woff2 ends the run with its error and writes nothing.
#include "sink/woff2_out.h"

bool woff2_of(const unsigned char *, size_t, woff2_file &out)
{
    out = {};
    return false;
}
