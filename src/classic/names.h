// The names a classic family's strikes go out under: family and style
// strings for the bmf header, and the file of each strike.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The family name: the FOND resource's name (Mac Roman) as UTF-8, cut at a
// zero byte (the bmf header ends a name with one) and to at most 255 bytes
// between characters.
std::string fam_name(std::string_view res_name);

// "Regular", or the style bits spelled out in bit order and joined by
// spaces ("Bold Italic"). Bits above the seven QuickDraw styles are not
// spelled.
std::string style_name(uint16_t style);

// The file of a strike: ofn_<size> for the plain style, else
// ofn_<size>_<style name without its spaces> (out_12_BoldItalic).
std::string strike_path(std::string_view ofn, int size, uint16_t style);
