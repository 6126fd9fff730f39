// A 3 x 5 pixel picture of each hex digit, for labelling PNG pictures
// without a font of their own. Row r of digit d is hex_digit[d][r], its
// three pixels in bits 2 (left) to 0.
#pragma once
#include <cstdint>

inline constexpr int hex_w = 3, hex_h = 5;
inline constexpr uint8_t hex_digit[16][hex_h] = {
    {7, 5, 5, 5, 7}, // 0
    {2, 6, 2, 2, 7}, // 1
    {7, 1, 7, 4, 7}, // 2
    {7, 1, 3, 1, 7}, // 3
    {5, 5, 7, 1, 1}, // 4
    {7, 4, 7, 1, 7}, // 5
    {7, 4, 7, 5, 7}, // 6
    {7, 1, 2, 2, 2}, // 7
    {7, 5, 7, 5, 7}, // 8
    {7, 5, 7, 1, 7}, // 9
    {2, 5, 7, 5, 5}, // A
    {6, 5, 6, 5, 6}, // B
    {3, 4, 4, 4, 3}, // C
    {6, 5, 5, 5, 6}, // D
    {7, 4, 6, 4, 7}, // E
    {7, 4, 6, 4, 4}, // F
};
