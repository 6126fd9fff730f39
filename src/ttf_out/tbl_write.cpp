#include "ttf_out/tbl_write.h"
#include <cstring>
#include "base/quit.h"

// The sum runs over every byte of the output: where the processor has vector
// byte swaps, a clone of it that uses them is chosen when the program loads.
// (Not under ThreadSanitizer, whose runtime is not up when the choice is made.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
uint32_t sumB32(const unsigned char *p, size_t len)
{
    // Whole words through memcpy and a byte swap, which compilers turn into
    // vector code.
    uint32_t s = 0;
    const size_t n = len / 4;
    for (size_t i = 0; i < n; i++) {
        uint32_t w;
        std::memcpy(&w, p + 4 * i, 4);
        s += __builtin_bswap32(w);
    }
    return s;
}

// Enters a table placed at wpos. The directory states the table's own
// length; the file and wpos advance by the padded length.
void place_tbl(ttf_out &o, TBLHD *e, uint32_t sum, uint32_t len)
{
    e->checkSum = sum;
    e->offset = static_cast<uint32_t>(o.wpos);
    e->length = len;
    o.wpos += pad4(len);
    if (o.wpos > UINT32_MAX)
        quit(ttf_large_err);
}

uint32_t pad_zero(unsigned char *buf, uint64_t len)
{
    uint64_t p = pad4(len);
    std::memset(buf + len, 0, p - len);
    return static_cast<uint32_t>(p);
}

unsigned long set_tbl(ttf_out &o, TBLHD *e, unsigned char *buf, unsigned long len)
{
    uint32_t p = pad_zero(buf, len);
    place_tbl(o, e, sumB32(buf, p), static_cast<uint32_t>(len));
    return p;
}

void ttf_write(ttf_out &o, const void *p, size_t n)
{
    if (!of_write(o.out, p, n))
        quit(ttf_write_err);
}
