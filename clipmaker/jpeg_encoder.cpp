#include "clipmaker/jpeg_encoder.h"

#include "clipmaker/fdct.h"
#include "clipmaker/jpeg_huffman.h"
#include "clipmaker/jpeg_tables.h"

#include <algorithm>
#include <cmath>

namespace clipmaker {

namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put_segment(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& payload)
{
    out.push_back(0xFF);
    out.push_back(marker);
    put_u16(out, uint32_t(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Both tables in one DQT segment, in zig-zag order: 0 luma, 1 chroma.
void put_dqt(std::vector<uint8_t>& out, const std::array<uint8_t, 64>& luma,
             const std::array<uint8_t, 64>& chroma)
{
    std::vector<uint8_t> p;
    for (uint8_t id = 0; id < 2; ++id) {
        p.push_back(id);
        for (uint8_t natural : natural_of_zigzag)
            p.push_back((id == 0 ? luma : chroma)[natural]);
    }
    put_segment(out, 0xDB, p);
}

// Three components: Y sampled 2x1 with table 0, Cb and Cr 1x1 with table 1.
void put_sof0(std::vector<uint8_t>& out, const ycbcr422& image)
{
    std::vector<uint8_t> p = {8};
    put_u16(p, image.height);
    put_u16(p, image.width);
    p.insert(p.end(), {3, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1});
    put_segment(out, 0xC0, p);
}

void put_dht(std::vector<uint8_t>& out)
{
    struct entry {
        uint8_t class_and_id;
        const huffman_spec* params;
    };
    const entry tables[] = {{0x00, &dc_luma_huffman}, {0x10, &ac_luma_huffman},
                            {0x01, &dc_chroma_huffman}, {0x11, &ac_chroma_huffman}};
    std::vector<uint8_t> p;
    for (const entry& t : tables) {
        p.push_back(t.class_and_id);
        p.insert(p.end(), t.params->counts.begin(), t.params->counts.end());
        p.insert(p.end(), t.params->symbols, t.params->symbols + t.params->symbol_count);
    }
    put_segment(out, 0xC4, p);
}

void put_sos(std::vector<uint8_t>& out)
{
    put_segment(out, 0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
}

struct plane {
    const std::vector<uint8_t>* samples;
    uint32_t width;
    uint32_t height;
};

struct component_coder {
    std::array<float, 64> multipliers;
    huffman_codes dc;
    huffman_codes ac;
    int prev_dc = 0;
};

// The 8x8 block at (x0, y0); beyond the picture's edge the last row and
// column repeat, which costs the least bits.
std::array<float, 64> load_block(const plane& p, uint32_t x0, uint32_t y0)
{
    std::array<float, 64> block{};
    for (uint32_t r = 0; r < 8; ++r) {
        size_t row = size_t{std::min(y0 + r, p.height - 1)} * p.width;
        for (uint32_t c = 0; c < 8; ++c)
            block[8 * r + c] = float((*p.samples)[row + std::min(x0 + c, p.width - 1)]) - 128.0f;
    }
    return block;
}

void encode_plane_block(bit_writer& bits, const plane& p, uint32_t x0, uint32_t y0,
                        component_coder& coder)
{
    std::array<float, 64> block = load_block(p, x0, y0);
    forward_dct(block);
    std::array<int, 64> zigzag{};
    for (size_t k = 0; k < 64; ++k) {
        size_t n = natural_of_zigzag[k];
        // Baseline codes magnitudes of at most 10 bits (11 for DC differences).
        zigzag[k] = std::clamp(int(std::lround(block[n] * coder.multipliers[n])), -1023, 1023);
    }
    encode_block(bits, zigzag, coder.prev_dc, coder.dc, coder.ac);
}

// Interleaved MCUs of 16x8 pixels: two luma blocks, one Cb, one Cr.
void encode_scan(std::vector<uint8_t>& out, const ycbcr422& image, component_coder& luma,
                 component_coder& cb, component_coder& cr)
{
    const plane y{&image.y, image.width, image.height};
    const plane u{&image.cb, image.chroma_width(), image.height};
    const plane v{&image.cr, image.chroma_width(), image.height};
    bit_writer bits(out);
    for (uint32_t my = 0; my < (image.height + 7) / 8; ++my) {
        for (uint32_t mx = 0; mx < (image.width + 15) / 16; ++mx) {
            encode_plane_block(bits, y, 16 * mx, 8 * my, luma);
            encode_plane_block(bits, y, 16 * mx + 8, 8 * my, luma);
            encode_plane_block(bits, u, 8 * mx, 8 * my, cb);
            encode_plane_block(bits, v, 8 * mx, 8 * my, cr);
        }
    }
    bits.flush();
}

} // namespace

std::vector<uint8_t> encode_jpeg(const ycbcr422& image, int quality,
                                 const std::vector<jpeg_segment>& leading)
{
    const auto luma_q = scaled_quant_table(luma_quant_base, quality);
    const auto chroma_q = scaled_quant_table(chroma_quant_base, quality);
    component_coder luma{quant_multipliers(luma_q), build_huffman_codes(dc_luma_huffman),
                         build_huffman_codes(ac_luma_huffman)};
    component_coder chroma{quant_multipliers(chroma_q), build_huffman_codes(dc_chroma_huffman),
                           build_huffman_codes(ac_chroma_huffman)};
    component_coder cb = chroma;
    component_coder& cr = chroma;

    std::vector<uint8_t> out = {0xFF, 0xD8};
    for (const jpeg_segment& s : leading)
        put_segment(out, s.marker, s.payload);
    put_dqt(out, luma_q, chroma_q);
    put_sof0(out, image);
    put_dht(out);
    put_sos(out);
    encode_scan(out, image, luma, cb, cr);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

} // namespace clipmaker
