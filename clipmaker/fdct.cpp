#include "clipmaker/fdct.h"

#include <cmath>
#include <numbers>

namespace clipmaker {

namespace {

// One 8-point transform over elements p[0], p[step], ... p[7 * step].
void dct_1d(float* p, int step)
{
    float d[8];
    for (int i = 0; i < 8; ++i)
        d[i] = p[i * step];

    float tmp0 = d[0] + d[7], tmp7 = d[0] - d[7];
    float tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
    float tmp2 = d[2] + d[5], tmp5 = d[2] - d[5];
    float tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];

    // Even part.
    float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    float tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    p[0] = tmp10 + tmp11;
    p[4 * step] = tmp10 - tmp11;
    float z1 = (tmp12 + tmp13) * 0.707106781f;
    p[2 * step] = tmp13 + z1;
    p[6 * step] = tmp13 - z1;

    // Odd part.
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    float z5 = (tmp10 - tmp12) * 0.382683433f;
    float z2 = 0.541196100f * tmp10 + z5;
    float z4 = 1.306562965f * tmp12 + z5;
    float z3 = tmp11 * 0.707106781f;
    float z11 = tmp7 + z3, z13 = tmp7 - z3;
    p[5 * step] = z13 + z2;
    p[3 * step] = z13 - z2;
    p[1 * step] = z11 + z4;
    p[7 * step] = z11 - z4;
}

} // namespace

void forward_dct(std::array<float, 64>& block)
{
    for (int row = 0; row < 8; ++row)
        dct_1d(block.data() + 8 * row, 1);
    for (int col = 0; col < 8; ++col)
        dct_1d(block.data() + col, 8);
}

std::array<float, 64> quant_multipliers(const std::array<uint8_t, 64>& quant)
{
    // forward_dct leaves coefficient (u, v) scaled by 8 * s(u) * s(v).
    double s[8];
    s[0] = 1.0;
    for (int k = 1; k < 8; ++k)
        s[k] = std::cos(k * std::numbers::pi / 16) * std::numbers::sqrt2;
    std::array<float, 64> m{};
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v)
            m[size_t(8 * u + v)] = float(1.0 / (quant[size_t(8 * u + v)] * s[u] * s[v] * 8.0));
    return m;
}

} // namespace clipmaker
