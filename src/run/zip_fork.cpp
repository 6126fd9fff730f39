/*
 * Resolves the input's real path, then walks its slashes from the last towards the root, building
 * one candidate path per directory.
 */
#include "run/zip_fork.h"
#include <cstdlib>

std::vector<std::string> macosx_paths(const std::string &ifn)
{
    std::vector<std::string> out;
    char *rp = realpath(ifn.c_str(), nullptr);
    if (!rp)
        return out;
    const std::string real(rp);
    std::free(rp);
    const size_t last = real.rfind('/');
    if (last == std::string::npos || last + 1 == real.size())
        return out;
    const std::string name = real.substr(last + 1);
    size_t cut = last;
    // /a/b/f gives /a/b/__MACOSX/._f, then /a/__MACOSX/b/._f, then /__MACOSX/a/b/._f.
    for (int k = 0; k < macosx_levels; k++) {
        // D is real up to cut ("" for the root); below, what lies between.
        out.push_back(real.substr(0, cut) + "/__MACOSX/" + real.substr(cut + 1, last - cut) + "._" +
                      name);
        // At the root, cut - 1 would wrap and the search would begin again from the end.
        if (cut == 0)
            break;
        cut = real.rfind('/', cut - 1);
    }
    return out;
}
