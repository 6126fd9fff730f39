/*
 * Turns the bitmap fonts of each resource fork into faces in three passes over the same entries.
 * FOND families come first, in the fork's order, then FONTs grouped by the family number in their
 * ids, then each remaining NFNT as a face of its own. The FOND pass must run first: it records in
 * a shared map each strike it claims, and the other two pass over those. Only small headers and
 * tables are read here; a strike keeps its resource's offset and length, from which its bytes are
 * loaded later.
 */
#include "classic/faces.h"
#include <algorithm>
#include <map>
#include <set>
#include "platform/mac_roman.h"
#include "container/res_fork.h"
#include "sfnt_in/tbl.h"

namespace {
// A FOND is small; this bounds what is read of one that says otherwise.
constexpr uint32_t fond_read_max = 1 << 16;
constexpr int nfnt_hdr_len = 26, nfnt_ascent = 18, nfnt_descent = 20;

// A resource longer than cap is read only up to cap and still counts as a success, so callers must
// check the size of what they parse.
bool load(const inp_file &in, const res_ent &e, uint32_t cap, std::vector<unsigned char> &v)
{
    v.resize(e.len < cap ? e.len : cap);
    return inp_read(in, e.off, v.size(), v.data());
}

std::string quoted(const res_ent &e)
{
    return e.named ? " '" + mac_roman_utf8(e.name) + "'" : "";
}

classic_strike strike_of(const res_ent &e, uint16_t size, uint16_t style)
{
    return classic_strike{e.type, e.id, size, style, e.off, e.len};
}

// The pixel height of an NFNT no FOND gives a size to: ascent + descent.
uint16_t own_size(const inp_file &in, const res_ent &e)
{
    std::vector<unsigned char> v;
    if (!load(in, e, nfnt_hdr_len, v))
        return 0;
    uint16_t a = 0, d = 0;
    const rdr r{v.data(), v.size()};
    if (!rd_u16(r, nfnt_ascent, a) || !rd_u16(r, nfnt_descent, d))
        return 0;
    // The two words are signed: ascent 9 and descent 3 give 12, while ascent 12 with a descent
    // word of 0xFFFE (-2) gives 10. A sum outside 1..255 becomes 0, and the font is still listed
    // with that size.
    const int s = int16_t(a) + int16_t(d);
    return static_cast<uint16_t>(s > 0 && s < 256 ? s : 0);
}
}

void find_classic(const face_set &fs, std::vector<classic_face> &out, logbuf &log)
{
    out.clear();
    for (const res_fork_at &fa : fs.forks) {
        const res_fork &rf = *fa.rf;
        // Ordered by id, which sets the order of the faces and strikes made from them. emplace
        // keeps the first entry when an id repeats. The pointers lead into rf.ents.
        std::map<int16_t, const res_ent *> nfnts, fonts;
        std::vector<const res_ent *> fonds;
        // References to one FOND's bytes are one family, listed once.
        std::set<uint64_t> fond_at;
        for (const res_ent &e : rf.ents) {
            if (e.type == tag4("NFNT"))
                nfnts.emplace(e.id, &e);
            else if (e.type == tag4("FONT"))
                fonts.emplace(e.id, &e);
            else if (e.type == tag4("FOND") && fond_at.insert(e.off).second)
                fonds.push_back(&e);
        }
        // The type and id of each strike taken by a FOND. The type is part of the key because an
        // NFNT and a FONT may share an id and only one of them was taken.
        std::map<std::pair<uint32_t, int16_t>, bool> named;
        for (const res_ent *fe : fonds) {
            std::vector<unsigned char> v;
            classic_face cf;
            logbuf notes;   // kept, not printed
            if (!load(fs.in, *fe, fond_read_max, v))
                continue;
            // A refused FOND claims nothing, so its fonts can still come out of the later passes.
            if (!fond_read(rdr{v.data(), v.size()}, cf.fd, notes)) {
                log_pass(notes, log);
                continue;
            }
            cf.place = fa.place + " > FOND id " + std::to_string(fe->id) + quoted(*fe);
            cf.res_name = fe->name;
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
                named[{r->type, r->id}] = true;
                cf.strikes.push_back(strike_of(*r, a.size, a.style));
            }
            // With only outline entries or absent fonts there is no face to carry the notes, so
            // they go to the log now.
            if (cf.strikes.empty()) {
                log_pass(notes, log);
                continue;
            }
            cf.notes = std::move(notes.text);
            out.push_back(std::move(cf));
        }
        // FONTs no FOND names, one face per family number: the size-0 FONT
        // carries the family's name.
        std::map<int, classic_face> fam;
        for (const auto &[id, e] : fonts) {
            if (named.count({e->type, id}))
                continue;
            // Id 396 is 3 * 128 + 12, so it is size 12 of family 3.
            const int fn = font_res_fam(id), sz = font_res_size(id);
            classic_face &cf = fam[fn];
            if (sz == 0) {
                cf.res_name = e->name;
                continue;
            }
            cf.strikes.push_back(strike_of(*e, uint16_t(sz), 0));
        }
        for (auto &[fn, cf] : fam) {
            // A size-0 FONT alone creates a map entry with a name but no strikes, which is no
            // face.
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
            cf.strikes.push_back(strike_of(*e, own_size(fs.in, *e), 0));
            out.push_back(std::move(cf));
        }
    }
}
