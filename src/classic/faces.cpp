/*
 * Builds the list of classic faces from each fork's resource entries in three passes: FOND
 * families, then FONTs that no FOND used, grouped by family number, then NFNTs left over. A FOND's
 * entries are first resolved to resources of the same fork, and pick_strikes then reduces them to
 * strikes and writes notes on the rest. The map of used resources links the passes, so the FOND
 * pass must come first. Font headers are read through one cache shared by all forks; the full font
 * data is not read here.
 */
#include "classic/faces.h"
#include <algorithm>
#include <map>
#include <set>
#include "classic/nfnt.h"
#include "platform/mac_roman.h"
#include "container/res_fork.h"
#include "sfnt_in/tbl.h"

namespace {
// A FOND is small; this bounds what is read of one that says otherwise.
constexpr uint32_t fond_read_max = 1 << 16;
constexpr uint16_t st_words = 0x7F;   // the styles the output files are named by

// Reads no more than cap bytes, so v may be shorter than e.len and whoever parses it must go by
// v.size().
bool load(const inp_file &in, const res_ent &e, uint32_t cap, std::vector<unsigned char> &v)
{
    v.resize(e.len < cap ? e.len : cap);
    return inp_read(in, e.off, v.size(), v.data());
}

std::string quoted(const res_ent &e)
{
    // The space in front is part of the result, so callers can append it whether or not there is a
    // name.
    return e.named ? " '" + mac_roman_utf8(e.name) + "'" : "";
}

std::string type_str(uint32_t t)
{
    // High byte first, as the tag is written: 0x4E464E54 gives "NFNT".
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// What the header of a font says before it is read for an export.
struct font_hdr {
    bool stub = false;
    uint16_t height = 0;   // ascent + descent, 0 when not a size
};

// Each font's header, read once however many entries name it.
struct hdr_cache {
    const inp_file &in;
    // Keyed by stream offset, so entries of different ids or forks that share bytes share one
    // header. Map nodes do not move on insertion, which keeps a returned reference valid through
    // later calls.
    std::map<uint64_t, font_hdr> seen;

    const font_hdr &of(const res_ent &e)
    {
        auto it = seen.find(e.off);
        if (it != seen.end())
            return it->second;
        font_hdr h;
        std::vector<unsigned char> v;
        // A failed read is cached too, as height 0 and no stub, and is not tried again.
        if (load(in, e, nf_strike, v)) {
            const rdr r{v.data(), v.size()};
            h.height = nfnt_height(r);
            // v holds just the header, so the stub test needs the resource's real length from the
            // entry.
            h.stub = nfnt_stub(r, e.len);
        }
        return seen.emplace(e.off, h).first->second;
    }
};

classic_strike strike_of(const res_ent &e, uint16_t size, uint16_t style, bool stub)
{
    return classic_strike{e.type, e.id, size, style, e.off, e.len, stub};
}

// The strikes of a FOND: one per style and resource, the rest told in notes.
void pick_strikes(const std::vector<std::pair<fond_ent, const res_ent *>> &ents, hdr_cache &hc,
                  uint64_t fork_len, classic_face &cf, logbuf &notes)
{
    // The entry each (style, resource) keeps: its own height's, else the first.
    std::map<std::pair<uint16_t, uint64_t>, size_t> keep;
    // The whole list is settled before any strike is made, because a later entry can displace an
    // earlier one. For a font 12 high listed at sizes 9, 12 and 24, index 0 is kept first, index 1
    // replaces it as the true height, and index 2 changes nothing.
    for (size_t i = 0; i < ents.size(); i++) {
        const auto &[a, r] = ents[i];
        // Styles that differ only above bit 6 would get the same file name, so they count as one:
        // 0x0081 and 0x0001 both give key 1.
        const auto key = std::pair{uint16_t(a.style & st_words), r->off};
        auto it = keep.find(key);
        if (it == keep.end())
            keep.emplace(key, i);
        else if (ents[it->second].first.size != hc.of(*r).height && a.size == hc.of(*r).height)
            it->second = i;
    }
    std::map<uint16_t, uint64_t> read;   // bytes each style's fonts read
    for (size_t i = 0; i < ents.size(); i++) {
        const auto &[a, r] = ents[i];
        // The first loop entered every key, so this lookup finds one and does not insert.
        const size_t k = keep[{uint16_t(a.style & st_words), r->off}];
        if (k != i) {
            lprintf(notes, "skipped: %s %d is already the %u-point strike\n",
                    type_str(r->type).c_str(), r->id, ents[k].first.size);
            continue;
        }
        uint64_t &n = read[a.style & st_words];
        // A font left out does not count towards the sum. With a fork of 1000 bytes and fonts of
        // 600, 600 and 300, the second is refused and the third still fits.
        if (n + r->len > fork_len) {
            bits_warn(notes, "font %d: the fonts of one style read more than the fork holds: "
                      "left out\n", r->id);
            continue;
        }
        n += r->len;
        const bool stub = hc.of(*r).stub;
        if (stub)
            lprintf(notes, "font %d: stub, no bitmap: passed over\n", r->id);
        // A stub is kept as a strike, so a family made only of stubs still becomes a face and
        // classic_stub can recognise it.
        cf.strikes.push_back(strike_of(*r, a.size, a.style, stub));
    }
}
}

bool classic_stub(const classic_face &cf)
{
    // True for an empty list as well, but find_classic adds no face without strikes.
    return std::all_of(cf.strikes.begin(), cf.strikes.end(),
                       [](const classic_strike &s) { return s.stub; });
}

void find_classic(const face_set &fs, std::vector<classic_face> &out, logbuf &log)
{
    out.clear();
    hdr_cache hc{fs.in, {}};
    for (const res_fork_at &fa : fs.forks) {
        const res_fork &rf = *fa.rf;
        std::map<int16_t, const res_ent *> nfnts, fonts;
        std::vector<const res_ent *> fonds;
        // References to one FOND's bytes are one family, listed once.
        std::set<uint64_t> fond_at;
        // The maps point into rf.ents, which must not change while they are used. emplace keeps
        // the first entry when an id occurs twice.
        for (const res_ent &e : rf.ents) {
            if (e.type == tag4("NFNT"))
                nfnts.emplace(e.id, &e);
            else if (e.type == tag4("FONT"))
                fonts.emplace(e.id, &e);
            else if (e.type == tag4("FOND") && fond_at.insert(e.off).second)
                fonds.push_back(&e);
        }
        std::map<std::pair<uint32_t, int16_t>, bool> named;
        for (const res_ent *fe : fonds) {
            std::vector<unsigned char> v;
            classic_face cf;
            logbuf notes;   // kept, not printed
            // A FOND given up here or just below has marked none of its fonts as named, so they
            // come out in the later passes as faces of their own.
            if (!load(fs.in, *fe, fond_read_max, v))
                continue;
            if (!fond_read(rdr{v.data(), v.size()}, cf.fd, notes)) {
                log_pass(notes, log);
                continue;
            }
            cf.place = fa.place + " > FOND id " + std::to_string(fe->id) + quoted(*fe);
            std::vector<std::pair<fond_ent, const res_ent *>> ents;
            for (const fond_ent &a : cf.fd.ents) {
                if (a.size == 0)
                    continue;   // an outline face, listed among the sfnts
                auto it = nfnts.find(a.id);
                const res_ent *r = it != nfnts.end() ? it->second : nullptr;
                if (!r) {
                    auto jt = fonts.find(a.id);
                    r = jt != fonts.end() ? jt->second : nullptr;
                }
                if (!r) {
                    bits_warn(notes,
                            "FOND %d lists font %d (size %u), which the file "
                            "does not have: left out\n",
                            cf.fd.fam_id, a.id, a.size);
                    continue;
                }
                // Marked before pick_strikes runs, so a font it skips or leaves out does not
                // return as a separate face.
                named[{r->type, r->id}] = true;
                ents.emplace_back(a, r);
            }
            pick_strikes(ents, hc, rf.data.len, cf, notes);
            if (cf.strikes.empty()) {
                log_pass(notes, log);
                continue;
            }
            // A family without a name (six of a System 6 suitcase) goes by
            // its first font's, else by its FOND's id.
            cf.res_name = fe->name.substr(0, fe->name.find('\0'));
            // Strikes exist at this point, so ents has a front: the first entry that resolved to a
            // resource.
            if (cf.res_name.empty())
                cf.res_name = ents.front().second->name.substr(
                    0, ents.front().second->name.find('\0'));
            if (cf.res_name.empty())
                cf.res_name = "Untitled-" + std::to_string(fe->id);
            cf.notes = std::move(notes.text);
            out.push_back(std::move(cf));
        }
        // FONTs no FOND names, one face per family number: the size-0 FONT
        // carries the family's name.
        std::map<int, classic_face> fam;
        // Ids pack both numbers: 396 is family 3 at size 12, and 384 is family 3 at size 0, its
        // name.
        for (const auto &[id, e] : fonts) {
            if (named.count({e->type, id}))
                continue;
            const int fn = font_res_fam(id), sz = font_res_size(id);
            classic_face &cf = fam[fn];
            if (sz == 0) {
                cf.res_name = e->name;
                continue;
            }
            const bool stub = hc.of(*e).stub;
            if (stub)
                cf.notes += "font " + std::to_string(id) + ": stub, no bitmap: passed over\n";
            cf.strikes.push_back(strike_of(*e, uint16_t(sz), 0, stub));
        }
        for (auto &[fn, cf] : fam) {
            // A name-only FONT creates its family in the map without giving it a strike.
            if (cf.strikes.empty())
                continue;
            cf.place = fa.place + " > FONT family " + std::to_string(fn) +
                       (cf.res_name.empty() ? "" : " '" + mac_roman_utf8(cf.res_name) + "'");
            out.push_back(std::move(cf));
        }
        for (const auto &[id, e] : nfnts) {
            if (named.count({e->type, id}))
                continue;
            classic_face cf;
            cf.place = fa.place + " > NFNT id " + std::to_string(id) + quoted(*e);
            cf.res_name = e->name;
            const font_hdr &h = hc.of(*e);
            // With no FOND to state a size, the font's own height serves; it is 0 when the header
            // gives no usable one.
            cf.strikes.push_back(strike_of(*e, h.height, 0, h.stub));
            out.push_back(std::move(cf));
        }
    }
}
