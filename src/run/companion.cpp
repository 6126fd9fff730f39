/*
 * Works out by string handling alone where a file's companion may lie, and tells whether a given
 * name is such a place.
 */
#include "run/companion.h"

std::vector<std::string> companion_names(const std::string &path, const std::string &real)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<std::string> out{dir + "._" + name, dir + ".AppleDouble/" + name};
    const size_t last = real.rfind('/');
    // Without an absolute path that ends in a file name there are no directories to climb.
    if (real.empty() || real[0] != '/' || last + 1 == real.size())
        return out;
    const std::string base = real.substr(last + 1);
    size_t cut = last;
    // For "/a/b/f" this gives "/a/b/__MACOSX/._f", "/a/__MACOSX/b/._f", then "/__MACOSX/a/b/._f".
    for (int k = 0; k < macosx_levels; k++) {
        // D is real up to cut ("" for the root); below, what lies between.
        out.push_back(real.substr(0, cut) + "/__MACOSX/" + real.substr(cut + 1, last - cut) + "._" +
                      base);
        // The root was the last; cut - 1 would wrap round and restart the search from the end.
        if (cut == 0)
            break;
        cut = real.rfind('/', cut - 1);
    }
    return out;
}

bool is_companion(const std::string &name)
{
    const size_t slash = name.rfind('/');
    const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.compare(0, 2, "._") == 0)
        return true;
    // The slash put in front lets a folder that begins the name match as a whole component.
    std::string dirs = "/";
    dirs.append(name, 0, slash == std::string::npos ? 0 : slash + 1);
    return dirs.find("/__MACOSX/") != std::string::npos ||
           (dirs.size() >= 14 && dirs.compare(dirs.size() - 14, 14, "/.AppleDouble/") == 0);
}
