#include "container/binhex.h"
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include "base/quit.h"
#include "container/crc16.h"
#include "sfnt_in/rdr.h"

namespace {
constexpr char k_intro[] = "(This file must be converted";
constexpr uint64_t k_intro_within = 1 << 20;
constexpr size_t k_chunk = 1 << 16;
constexpr int8_t k_bad = -1, k_skip = -2;

// A character's place in alpha is its value, so '!' is 0 and 'r' is 63. White space is skipped,
// and what is left over is refused.
constexpr std::array<int8_t, 256> k_val = [] {
    constexpr char alpha[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    std::array<int8_t, 256> v{};
    v.fill(k_bad);
    for (int i = 0; i < 64; i++)
        v[uint8_t(alpha[i])] = int8_t(i);
    for (char c : {'\r', '\n', '\t', ' '})
        v[uint8_t(c)] = k_skip;
    return v;
}();

// The input read forward in chunks.
struct chunk_in {
    const inp_file &f;
    uint64_t pos = 0;
    std::vector<unsigned char> buf = std::vector<unsigned char>(k_chunk);
    size_t n = 0, i = 0;

    bool next(uint8_t &c)
    {
        if (i == n) {
            n = size_t(std::min<uint64_t>(k_chunk, f.size - std::min(pos, f.size)));
            i = 0;
            // A failed read looks like the end of the input to the caller, so decode reports it as
            // a text cut short.
            if (n == 0 || !inp_read(f, pos, n, buf.data())) {
                n = 0;
                return false;
            }
            pos += n;
        }
        return rd_u8(rdr{buf.data(), n}, i++, c);
    }
    // File offset of the next byte to hand out: pos is already past the whole chunk, so the n - i
    // unread bytes come off.
    uint64_t at() const { return pos - (n - i); }
};

unique_fd make_tmp()
{
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/glyphwain-hqx-XXXXXX";
    unique_fd fd(mkstemp(path.data()));
    // The file lives on through its descriptor alone, so no way out of the run leaves it behind.
    if (fd)
        unlink(path.c_str());
    return fd;
}

// The decoded bytes after the run-length coding: header, forks, CRCs.
struct hqx_fields {
    enum stage { head, fork, fork_crc, done };
    int fd = -1;
    stage st = head;
    unsigned char hdr[255 + 22] = {};   // name length, name, 0, type, creator, flags, 2 lengths, CRC
    size_t hn = 0, hneed = 1;
    uint32_t len[2] = {0, 0};
    int which = 0;                 // 0 data fork, 1 resource fork
    uint64_t left = 0;
    uint16_t crc = 0, stored = 0;
    int crc_n = 0;
    std::vector<unsigned char> out = {};
    uint64_t written = 0;
    const char *err = nullptr;

    void flush()
    {
        size_t done_n = 0;
        // A write may take fewer bytes than asked, so the rest is offered again from done_n.
        while (done_n < out.size() && !err) {
            const ssize_t w = write(fd, out.data() + done_n, out.size() - done_n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                err = "cannot write the decoded BinHex stream";
            else
                done_n += size_t(w);
        }
        written += done_n;
        out.clear();
    }
    void begin_fork(int w)
    {
        which = w;
        left = len[w];
        crc = 0;
        crc_n = 0;
        // An empty fork still has its CRC, and in the fork stage a left of 0 would wrap at the
        // first decrement.
        st = left ? fork : fork_crc;
    }
    void end_head()
    {
        const rdr h{hdr, hn};
        rdr covered;
        uint16_t want = 0;
        // The CRC covers the header up to its own two bytes, which come last.
        rd_sub(h, 0, hn - 2, covered);
        rd_u16(h, hn - 2, want);
        if (crc16(0, covered) != want) {
            err = "broken BinHex: header CRC";
            return;
        }
        uint8_t name_len = 0;
        rd_u8(h, 0, name_len);
        // name length, name, version byte, type, creator, flags
        const uint64_t lens = 1 + uint64_t(name_len) + 1 + 4 + 4 + 2;
        rd_u32(h, lens, len[0]);
        rd_u32(h, lens + 4, len[1]);
        begin_fork(0);
    }
    void put(uint8_t b)
    {
        switch (st) {
        case head:
            hdr[hn++] = b;
            // The first byte is the name's length and settles the header's size: a name of 5 bytes
            // makes 27 in all.
            if (hn == 1)
                hneed = size_t(b) + 22;
            if (hn == hneed)
                end_head();
            break;
        case fork:
            // Only fork bytes reach out, so the forks lie end to end in the file, as the regions
            // set in read_binhex expect.
            out.push_back(b);
            crc = crc16_byte(crc, b);
            if (out.size() == k_chunk)
                flush();
            if (--left == 0)
                st = fork_crc;
            break;
        case fork_crc:
            stored = uint16_t(stored << 8 | b);
            if (++crc_n < 2)
                break;
            if (stored != crc)
                err = which == 0 ? "broken BinHex: data fork CRC" : "broken BinHex: resource fork CRC";
            else if (which == 0)
                begin_fork(1);
            else
                st = done;
            break;
        case done:
            break;
        }
    }
};

// 0x90 n repeats the byte before it to n copies in all; 0x90 0 is a 0x90.
struct hqx_rle {
    hqx_fields &to;
    bool esc = false, have_last = false;
    uint8_t last = 0;

    void put(uint8_t b)
    {
        if (esc) {
            esc = false;
            if (b == 0) {
                // An escaped 0x90 can be repeated like other bytes: 90 00 90 03 gives three of
                // them.
                last = 0x90;
                have_last = true;
                to.put(0x90);
            } else if (!have_last) {
                to.err = "broken BinHex: a repeat of nothing";
            } else {
                // The first copy went out when the byte itself came, so k starts at 1: 41 90 04
                // sends three more, four in all.
                for (int k = 1; k < b && !to.err && to.st != hqx_fields::done; k++)
                    to.put(last);
            }
        } else if (b == 0x90) {
            esc = true;
        } else {
            last = b;
            have_last = true;
            to.put(b);
        }
    }
};

// Moves in past the intro line; false when no line in the first MiB begins with it.
bool find_intro(chunk_in &in)
{
    const size_t want = sizeof k_intro - 1;
    size_t m = 0;
    bool line_start = true;
    uint8_t c = 0;
    while (in.at() < k_intro_within && in.next(c)) {
        if (line_start || m > 0) {
            // The intro holds no line end, so after a mismatch a new match can begin only on a
            // later line.
            m = c == uint8_t(k_intro[m]) ? m + 1 : 0;
            if (m == want)
                break;
        }
        line_start = c == '\n' || c == '\r';
    }
    if (m != want)
        return false;
    // Passes over the rest of the intro line, so that a ':' in it is not taken for the start of
    // the data.
    while (in.next(c) && c != '\n' && c != '\r') {
    }
    return true;
}

constexpr char hqx_cut[] = "broken BinHex: cut short";

const char *decode(chunk_in &in, hqx_fields &fl)
{
    uint8_t c = 0;
    while (in.next(c) && c != ':') {
    }
    if (c != ':')
        return hqx_cut;
    hqx_rle rle{fl};
    uint32_t acc = 0;
    int bits = 0;
    while (fl.st != hqx_fields::done && !fl.err && in.next(c) && c != ':') {
        const int8_t v = k_val[c];
        if (v == k_skip)
            continue;
        if (v == k_bad)
            return "broken BinHex: a character outside its alphabet";
        acc = (acc << 6 | uint32_t(v)) & 0xFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            rle.put(uint8_t(acc >> bits));
        }
    }
    fl.flush();
    if (fl.err)
        return fl.err;
    return fl.st == hqx_fields::done ? nullptr : hqx_cut;
}
}

bool read_binhex(const inp_file &f, binhex &bh)
{
    bh = binhex{};
    chunk_in in{f};
    if (!find_intro(in))
        return false;
    unique_fd tmp = make_tmp();
    if (!tmp)
        quit("cannot make a temporary file for the BinHex stream");
    hqx_fields fl;
    fl.fd = tmp.get();
    if (const char *err = decode(in, fl))
        quit(err);
    bh.fd = std::move(tmp);
    bh.size = fl.written;
    bh.data = {0, fl.len[0]};
    bh.rsrc = {fl.len[0], fl.len[1]};
    return true;
}
