#include "clipmaker/jpeg_huffman.h"

#include <cstdlib>

namespace clipmaker {

huffman_codes build_huffman_codes(const huffman_spec& params)
{
    // Canonical codes: within a length consecutive, doubled at each longer length.
    huffman_codes codes;
    uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < params.counts[size_t(len - 1)]; ++i, ++k) {
            codes.code[params.symbols[k]] = uint16_t(code++);
            codes.length[params.symbols[k]] = uint8_t(len);
        }
        code <<= 1;
    }
    return codes;
}

void bit_writer::put(uint32_t bits, int count)
{
    buffer_ = (buffer_ << count) | (bits & ((1u << count) - 1));
    count_ += count;
    while (count_ >= 8) {
        count_ -= 8;
        put_byte(uint8_t(buffer_ >> count_));
    }
}

void bit_writer::flush()
{
    if (count_ > 0)
        put(0x7F, 8 - count_);
}

void bit_writer::put_byte(uint8_t byte)
{
    out_.push_back(byte);
    if (byte == 0xFF)
        out_.push_back(0x00);
}

namespace {

// The magnitude category of a coefficient: the bit length of |v|.
int category(int v)
{
    int n = 0;
    for (unsigned a = unsigned(std::abs(v)); a != 0; a >>= 1)
        ++n;
    return n;
}

// The category's code, then the value's low bits (one's complement when negative).
void put_value(bit_writer& bits, const huffman_codes& codes, int symbol, int cat, int v)
{
    bits.put(codes.code[size_t(symbol)], codes.length[size_t(symbol)]);
    if (cat > 0)
        bits.put(uint32_t(v < 0 ? v - 1 : v), cat);
}

} // namespace

void encode_block(bit_writer& bits, const std::array<int, 64>& zigzag, int& prev_dc,
                  const huffman_codes& dc, const huffman_codes& ac)
{
    int diff = zigzag[0] - prev_dc;
    prev_dc = zigzag[0];
    int cat = category(diff);
    put_value(bits, dc, cat, cat, diff);

    int run = 0;
    for (size_t k = 1; k < 64; ++k) {
        int v = zigzag[k];
        if (v == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16)
            bits.put(ac.code[0xF0], ac.length[0xF0]); // sixteen zeros
        cat = category(v);
        put_value(bits, ac, (run << 4) | cat, cat, v);
        run = 0;
    }
    if (run > 0)
        bits.put(ac.code[0x00], ac.length[0x00]); // end of block
}

} // namespace clipmaker
