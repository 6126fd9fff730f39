// Packs tiny fonts in code for the tests: sfnt, cmap, name and bitmap tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

void add16(bytes &b, uint32_t v);
void add32(bytes &b, uint32_t v);
void add_str(bytes &b, const std::string &s);
uint16_t at16(const bytes &b, size_t off);
uint32_t at32(const bytes &b, size_t off);
bytes hex(const std::string &s);   // "00 01 FF" -> bytes

struct tbl {
    std::string tag;
    bytes data;
};

// An sfnt with the tables in the given order, each 4-byte aligned, behind
// `lead` bytes of filler; version is the four-byte version word.
bytes make_sfnt(const std::vector<tbl> &tbls, const std::string &version = "true",
                size_t lead = 0);

// Segments of a format 4 subtable; ro is the idRangeOffset value as stored.
struct seg {
    uint16_t start, end, delta, ro;
};
bytes cmap4(const std::vector<seg> &segs, const std::vector<uint16_t> &glyph_ids = {});
// A cmap table from (platformID, encodingID, subtable) records.
struct cmap_sub {
    uint16_t pid, eid;
    bytes sub;
};
bytes cmap_tbl(const std::vector<cmap_sub> &subs);
// Codes first..last mapped to glyphs g0, g0 + 1, ... plus the final segment.
bytes cmap_run(uint16_t first, uint16_t last, uint16_t g0);

// A record with its string (apart from sfnt_in's name_rec: both are in
// the test program).
struct name_ent {
    uint16_t pid, eid, lid, nid;
    std::string str;
};
bytes name_tbl(const std::vector<name_ent> &recs);

// The required tables other than cmap, with recognisable contents.
std::vector<tbl> base_tables();
// base_tables plus the given cmap, in directory order.
std::vector<tbl> font_tables(const bytes &cmap);

// Bitmaps. A glyph image: metrics and its bits, bit-aligned rows.
struct glyph_img {
    uint8_t w = 0, h = 0;
    int8_t bx = 0, by = 0;
    uint8_t ha = 0, va = 0;
    bytes bits;
    bool none = false;   // format 1: no image (equal offsets)
};
// One index subtable covering first..last with one image per glyph
// (format 2 takes its metrics from images[0] and every image's size from
// image_size, or the first image's length when 0).
struct index_sub {
    uint16_t ifmt, imgfmt, first, last;
    std::vector<glyph_img> images;
    uint32_t image_size = 0;
};
struct strike_src {
    uint8_t ppem;
    std::vector<index_sub> subs;
    uint8_t bit_depth = 1;
};
void make_bitmaps(const std::vector<strike_src> &strikes, bytes &bloc, bytes &bdat);

// Offsets inside a bloc made by make_bitmaps: a strike's index array, and
// index subtable k of it.
uint32_t bloc_array_off(const bytes &bloc, int strike);
uint32_t bloc_sub_off(const bytes &bloc, int strike, int k);
void put32(bytes &b, size_t off, uint32_t v);

// Packs an image given as rows of '#' (ink) and '.' into bit-aligned bytes.
glyph_img img_of(const std::vector<std::string> &rows, int8_t bx, int8_t by, uint8_t ha,
                 uint8_t va);

// Whole-file helpers.
bytes read_file(const std::string &path);
void write_file(const std::string &path, const bytes &b);
bool file_exists(const std::string &path);
