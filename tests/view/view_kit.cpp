/*
 * Turns source images and parsed records into sets of inked pixels in the same glyph coordinates,
 * so tests can compare them directly. It also builds fixture fonts, loads converted files, and
 * runs bmfview through the shell, with its output caught in files in the scratch directory.
 */
#include "view_kit.h"
#include "bmf_out/bmp2bmf.h"
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

px_set src_ink(const glyph_img &img, const glyph_img &m)
{
    px_set s;
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            const size_t n = size_t(y) * m.w + x;
            // Rows are packed without padding, high bit first: in a 17-wide image, pixel (1, 1) is
            // bit 18, so byte 2 under mask 0x20. Bits past the end count as blank.
            if (n / 8 < img.bits.size() && img.bits[n / 8] & (0x80 >> (n % 8)))
                s.insert({x + m.bx, y - m.by});
        }
    return s;
}

px_set glyph_ink(const bmf_glyph &g, bool &only_full)
{
    px_set s;
    only_full = true;
    for (int y = g.top; y <= g.bottom; y++)
        for (int x = g.left; x <= g.right; x++)
            if (int v = glyph_px(g, x, y)) {
                s.insert({x, y});
                only_full = only_full && v == rec_ink;
            }
    return s;
}

bytes font_of(const bytes &cmap, const std::vector<strike_src> &strikes)
{
    bytes bloc, bdat;
    make_bitmaps(strikes, bloc, bdat);
    std::vector<tbl> t = font_tables(cmap);
    t.insert(t.begin(), {{"bdat", bdat}, {"bloc", bloc}});
    return make_sfnt(t);
}

namespace
{
std::string quote(const std::string &a)
{
    std::string q = "'";
    // A single quote closes the string, adds an escaped quote and reopens it.
    for (char c : a)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
} // namespace

view_res run_view(const std::vector<std::string> &args, const scratch &s)
{
    std::string cmd = "cd " + quote(s.dir) + " && " + quote(BMFVIEW_BIN);
    for (const std::string &a : args)
        cmd += " " + quote(a);
    cmd += " >view.out 2>view.err";
    view_res r;
    const int st = std::system(cmd.c_str());
    // A shell that didn't exit normally gives -1, which no exit status equals.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(s / "view.out");
    r.err = slurp(s / "view.err");
    return r;
}

bool read_bmf(const std::string &path, std::vector<unsigned char> &buf, bmf_font &f,
              std::string &err)
{
    return load_file(path.c_str(), buf, err) && bmf_read(rdr{buf.data(), buf.size()}, f, err);
}
