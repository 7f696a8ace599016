// Every number in the library's report and log texts is formatted "%lu";
// these give it an unsigned long on every build, whatever width that has.
#pragma once

#include <algorithm>
#include <cstdint>

// The low 32 bits: what a 32-bit quantity prints as.
inline unsigned long lu(uint64_t v)
{
    return static_cast<unsigned long>(static_cast<uint32_t>(v));
}

// A 64-bit quantity held at the largest 32-bit value.
inline unsigned long lu_clamped(uint64_t v)
{
    return static_cast<unsigned long>(std::min<uint64_t>(v, UINT32_MAX));
}
