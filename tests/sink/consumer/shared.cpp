// A shared library of a program's own with the static archive linked in,
// which takes position-independent code throughout.
#include <glyphwain/convert.h>

extern "C" int mine_status(const char *path)
{
    glyphwain::options o;
    glyphwain::mem_sink sink;
    return glyphwain::convert_file(path, o, sink).status;
}
