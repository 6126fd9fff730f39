#include <algorithm>
#include <cstdio>
#include "bmf_out/bmf.h"
#include "bmf_out/cmap4.h"
#include "bmf_out/names.h"
#include "bmf_out/strike.h"
#include "run/io.h"
#include "run/state.h"

uint32_t hash_slots(uint32_t cnt)
{
    uint32_t h = 1;
    while (h < cnt)
        h *= 2;
    return h;
}

void bmf_phase()
{
    std::printf("create bmf\n");
    open_inp();
    std::fill(gmap, gmap + 65536, 0);
    mapcnt = 0;
    get_names();
    make_gmap();
    hashsize = hash_slots(mapcnt);
    walk_strikes();
}
