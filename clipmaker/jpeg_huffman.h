// Entropy coding of quantised 8x8 blocks for baseline JPEG: Huffman code
// tables, and a bit writer that stuffs a zero byte after every 0xFF.
#pragma once

#include "clipmaker/jpeg_tables.h"

#include <array>
#include <cstdint>
#include <vector>

namespace clipmaker {

struct huffman_codes {
    std::array<uint16_t, 256> code{};
    std::array<uint8_t, 256> length{}; // 0: the symbol has no code
};

huffman_codes build_huffman_codes(const huffman_spec& params);

class bit_writer {
public:
    explicit bit_writer(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t bits, int count);
    // Pads the last byte with 1 bits, as the standard asks.
    void flush();

private:
    void put_byte(uint8_t byte);

    std::vector<uint8_t>& out_;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

// Codes one block of quantised coefficients in zig-zag order; prev_dc is the
// component's DC predictor and is updated.
void encode_block(bit_writer& bits, const std::array<int, 64>& zigzag, int& prev_dc,
                  const huffman_codes& dc, const huffman_codes& ac);

} // namespace clipmaker
