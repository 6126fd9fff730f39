#include "sink/woff2_out.h"
#include <woff2/encode.h>

bool woff2_of(const unsigned char *font, size_t n, woff2_file &out)
{
    size_t len = woff2::MaxWOFF2CompressedSize(font, n);
    // Uninitialised: the bound is more than the font's size, and the
    // library writes only what it then reports.
    out.bytes.reset(new unsigned char[len]);
    if (!woff2::ConvertTTFToWOFF2(font, n, out.bytes.get(), &len)) {
        out = {};
        return false;
    }
    out.size = len;
    return true;
}
