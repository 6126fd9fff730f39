// A classic family as resources, for the tests that put one in a fork.
#pragma once
#include "classic/classic_kit.h"
#include "container/cont_kit.h"

// A family of 12-point fonts of one glyph 'A', one font per style given
// (FOND id fam, its fonts from fam * 128 up).
inline std::vector<rsrc> tiny_family(const char *name, int16_t fam,
                                     const std::vector<uint16_t> &styles)
{
    nf_font f;
    f.first = f.last = 'A';
    f.ascent = 2;
    f.chars = {{'A', {"#.", ".#"}, 0, 3}};
    f.missing = {0, {"##", "##"}, 0, 3};
    std::vector<fond_ent> ents;
    std::vector<rsrc> rs;
    for (size_t i = 0; i < styles.size(); i++) {
        const int16_t id = int16_t(fam * 128 + int(i));
        ents.push_back({12, styles[i], id});
        rs.push_back({"NFNT", id, make_nfnt(f)});
    }
    rs.insert(rs.begin(), {"FOND", fam, make_fond(fam, ents), name});
    return rs;
}
