// A program built on the installed library: converts a font file, with
// its bitmap strikes, in memory and says what it got.
#include <glyphwain/convert.h>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    glyphwain::options o;
    o.be = true;
    o.output = argv[2];
    glyphwain::mem_sink sink;
    const glyphwain::result r = glyphwain::convert_file(argv[1], o, sink);
    std::printf("glyphwain %s (%d.%d.%d): status %d, %zu outputs\n", glyphwain::version(),
                GLYPHWAIN_VERSION_MAJOR, GLYPHWAIN_VERSION_MINOR, GLYPHWAIN_VERSION_PATCH, r.status,
                sink.outputs.size());
    for (const glyphwain::face_result &f : r.faces)
        std::printf("face %d %s: %s, %zu outputs\n", f.number, f.name.c_str(),
                    f.status == glyphwain::face_status::converted ? "converted" : "not converted",
                    f.outputs.size());
    return r.status;
}
