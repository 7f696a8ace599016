// The standard baseline JPEG tables: example quantisation tables, the typical
// Huffman tables every decoder knows, and the zig-zag scan order.
#pragma once

#include <array>
#include <cstdint>

namespace clipmaker {

// natural_of_zigzag[k] is the row-major index of the k-th coefficient in scan order.
extern const std::array<uint8_t, 64> natural_of_zigzag;

// Row-major example tables for luminance and chrominance at quality 50.
extern const std::array<uint8_t, 64> luma_quant_base;
extern const std::array<uint8_t, 64> chroma_quant_base;

// The base table scaled for quality 1..100 the usual way (50 keeps it).
std::array<uint8_t, 64> scaled_quant_table(const std::array<uint8_t, 64>& base, int quality);

struct huffman_spec {
    std::array<uint8_t, 16> counts; // number of codes of length 1..16
    const uint8_t* symbols;         // the symbols in code order
    int symbol_count;
};

extern const huffman_spec dc_luma_huffman;
extern const huffman_spec dc_chroma_huffman;
extern const huffman_spec ac_luma_huffman;
extern const huffman_spec ac_chroma_huffman;

} // namespace clipmaker
