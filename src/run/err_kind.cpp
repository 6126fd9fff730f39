/*
 * Finds the kind of an error message by comparing its fixed wording with a table of phrases, and
 * gives each kind a printable name. The table is walked from the top and the first entry that fits
 * decides, so the order of entries is part of the result. The two directions share no state: the
 * message lookup reads the table, the naming is a plain switch. Rewording a message that a run
 * ends with can therefore change its kind.
 */
#include "run/err_kind.h"
#include <string_view>

namespace {
using glyphwain::error_kind;

// Where an entry's text must lie in the message: at its front, anywhere in it, or at its end. The
// last two serve messages that open with a varying part, as in "face 2 is not TrueType (version
// OTTO)".
enum where { starts, holds, ends };

// Each error text, or the part of it that does not change, and its kind:
// the README's table, in the same order.
struct err_text {
    where at;
    std::string_view text;
    error_kind kind;
};
// Narrow texts stand before the wider ones they begin with: "not found table[bloc]" gives
// no_bitmaps, while the same words with another table's name fall through to "not found table" and
// give damaged.
constexpr err_text texts[] = {
    {starts, "glyphwain  ver.", error_kind::usage},
    {starts, "cannot open inp-file", error_kind::input_unreadable},
    {starts, "cannot make a temporary file for the BinHex stream", error_kind::input_unreadable},
    {starts, "inp-file changed while the run read it", error_kind::input_unreadable},
    {starts, "file is not macttf", error_kind::not_a_font},
    {holds, " is not TrueType (version ", error_kind::not_a_font},
    {holds, " is a stub, no bitmap", error_kind::not_a_font},
    {starts, "every face is a stub, no bitmap", error_kind::not_a_font},
    {starts, "no face ", error_kind::no_such_face},
    {starts, "not found table[bloc]", error_kind::no_bitmaps},
    {starts, "not found table[EBLC]", error_kind::no_bitmaps},
    {starts, "no bdf file written", error_kind::no_bitmaps},
    {starts, "no strike gave a glyph", error_kind::no_bitmaps},
    {starts, "not found table", error_kind::damaged},
    {starts, "broken table[", error_kind::damaged},
    {starts, "broken BinHex", error_kind::damaged},
    {ends, " has no bitmap font that could be read", error_kind::damaged},
    {holds, ": every font of the classic family was refused", error_kind::damaged},
    {starts, "not support cmap format", error_kind::unsupported},
    {starts, "converted cmap outgrows format 4", error_kind::unsupported},
    {starts, "cannot open out-file(", error_kind::output_refused},
    {starts, "cannot write out-file(", error_kind::output_refused},
    {starts, "cannot compress out-file(", error_kind::output_refused},
    {holds, ") is the inp-file", error_kind::output_refused},
    {ends, " too large", error_kind::output_refused},
    {starts, "out of memory", error_kind::out_of_memory},
    {ends, " faces failed", error_kind::faces_failed},
};
}

error_kind kind_of(const std::string &msg)
{
    // Without this test an empty message would fit no entry and come out as damaged.
    if (msg.empty())
        return error_kind::none;
    const std::string_view m = msg;
    for (const err_text &t : texts) {
        // substr stops at the end of a short message, which then compares unequal. The test for an
        // ending needs its own length check, because the unsigned subtraction would wrap.
        const bool hit = t.at == starts ? m.substr(0, t.text.size()) == t.text
                         : t.at == ends ? m.size() >= t.text.size() &&
                                              m.substr(m.size() - t.text.size()) == t.text
                                        : m.find(t.text) != std::string_view::npos;
        if (hit)
            return t.kind;
    }
    // A message of a kind no entry names: a fault of this table.
    return error_kind::damaged;
}

const char *kind_name(error_kind k)
{
    // There is no default label, so a compiler that warns of unhandled enumerators can point here
    // when a kind is added.
    switch (k) {
    case error_kind::none: return "none";
    case error_kind::usage: return "usage";
    case error_kind::input_unreadable: return "input unreadable";
    case error_kind::not_a_font: return "not a font";
    case error_kind::no_such_face: return "no such face";
    case error_kind::damaged: return "damaged";
    case error_kind::unsupported: return "unsupported";
    case error_kind::no_bitmaps: return "no bitmaps";
    case error_kind::output_refused: return "output refused";
    case error_kind::out_of_memory: return "out of memory";
    case error_kind::faces_failed: return "faces failed";
    }
    return "?";
}
