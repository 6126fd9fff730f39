// UTF-8 text (a command-line argument) as code points.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False at the first byte that does not begin a well-formed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
inline bool utf8_codes(const std::string &s, std::vector<uint32_t> &out)
{
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80                ? 0
                      : c >= 0xC2 && c < 0xE0 ? 1
                      : c >= 0xE0 && c < 0xF0 ? 2
                      : c >= 0xF0 && c < 0xF5 ? 3
                                              : -1;
        if (n < 0 || s.size() - i <= size_t(n))
            return false;
        uint32_t v = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; k++) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            v = v << 6 | (d & 0x3F);
        }
        static constexpr uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))
            return false;
        out.push_back(v);
        i += n + 1;
    }
    return true;
}
