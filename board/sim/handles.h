// The card's units and their handles. Each unit exists once on the card, so
// its handle is fixed: the library registers its one-time caches under
// decoder handle 1 before it opens the decoder.
#pragma once

#include "board/sim/outcome.h"

#include <cstdint>
#include <string>

namespace kdxsim {

enum class unit_id : uint16_t { decoder = 1, audio_out = 2, encoder = 3 };

const char* unit_name(unit_id unit);

// What is wrong with using h for the expected unit, or empty. is_open tells
// whether that unit is open; pass true where a closed unit is fine.
std::string handle_problem(uint16_t h, unit_id expected, bool is_open);

// problem, else missing when a step the call needs (an init, a begin) is not
// done: the checks of a call that needs more than an open unit.
std::string unless_done(std::string problem, bool done, const char* missing);

// Whether a unit is open, and the checks on the handle the host passes it.
class unit_handle {
public:
    explicit unit_handle(unit_id unit) : unit_(unit) {}

    bool is_open() const { return open_; }
    // kdx_*_Open: the unit's handle, unless reserved is not 0 or it is open.
    outcome open(uint32_t reserved);
    void close() { open_ = false; }
    // What is wrong with h for a call that needs the unit open, or empty.
    std::string usable(uint16_t h) const { return handle_problem(h, unit_, open_); }

private:
    unit_id unit_;
    bool open_ = false;
};

} // namespace kdxsim
