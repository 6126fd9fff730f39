#include "bmf_out/phase.h"
#include "bmf_out/bmf.h"
#include "bmf_out/cmap4.h"
#include "bmf_out/names.h"
#include "bmf_out/strike.h"

void bmf_phase(const sfnt_font &f, tbl_store &s, const std::string &ofn, int jobs, logbuf &log)
{
    lprintf(log, "create bmf\n");
    bmf_names nm;
    get_names(f, s, nm, log);
    char_map cm;
    make_gmap(f, s, cm);
    const uint32_t hashsize = hash_slots(cm.mapcnt);
    code_list codes;
    make_codes(cm.gmap.data(), codes);
    walk_strikes(f, s, codes, nm, hashsize, ofn, jobs, log);
}
