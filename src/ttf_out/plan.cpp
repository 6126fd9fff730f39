#include "ttf_out/plan.h"
#include "run/state.h"

static void add(uint32_t tag)
{
    tbldir[ntbl++] = TBLHD{tag, 0, 0, 0};
}

static bool has(const char (&tag)[5])
{
    return search_tbl(ifp, tag4(tag), hdbuf);
}

// The fixed order of the steps is the ascending tag order that an sfnt
// directory requires; nothing is sorted.
void plan_tbl()
{
    ntbl = 0;
    if (!bef) {
        if (has("bdat"))
            add(tag4("EBDT"));
        if (has("bloc"))
            add(tag4("EBLC"));
    }
    add(tag4("OS/2"));
    add(tag4("cmap"));
    if (has("gasp"))
        add(tag4("gasp"));
    for (uint32_t t : {tag4("glyf"), tag4("head"), tag4("hhea"), tag4("hmtx"), tag4("loca"),
                       tag4("maxp"), tag4("name"), tag4("post")})
        add(t);
    if (has("vhea"))
        add(tag4("vhea"));
    if (has("vmtx"))
        add(tag4("vmtx"));
}
