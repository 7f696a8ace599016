// The card's units and their handles. Each unit exists once on the card, so
// its handle is fixed: the library registers its one-time caches under
// decoder handle 1 before it opens the decoder.
#pragma once

#include <cstdint>
#include <string>

namespace kdxsim {

enum class unit_id : uint16_t { decoder = 1, audio_out = 2, encoder = 3 };

const char* unit_name(unit_id unit);

// What is wrong with using h for the expected unit, or empty. is_open tells
// whether that unit is open; pass true where a closed unit is fine.
std::string handle_problem(uint16_t h, unit_id expected, bool is_open);

} // namespace kdxsim
