// The result of one board operation: the value the call returns and, for a
// refusal, why (which the call log records).
#pragma once

#include <cstdint>
#include <string>

namespace kdxsim {

struct outcome {
    uint32_t value = 0;
    std::string why;  // empty when the call was taken
};

inline outcome taken(uint32_t value = 1) { return {value, {}}; }
inline outcome refused(std::string why) { return {0, std::move(why)}; }

} // namespace kdxsim
