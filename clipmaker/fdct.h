// Forward 8x8 DCT in the Arai-Agui-Nakajima factorisation. Its outputs carry
// a known per-coefficient scale, which quantisation folds into its divisors.
#pragma once

#include <array>
#include <cstdint>

namespace clipmaker {

// In place, row-major, on level-shifted samples (-128..127).
void forward_dct(std::array<float, 64>& block);

// Multipliers that turn forward_dct's outputs into quantised coefficients
// for the row-major quantisation table.
std::array<float, 64> quant_multipliers(const std::array<uint8_t, 64>& quant);

} // namespace clipmaker
