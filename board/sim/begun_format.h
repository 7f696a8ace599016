// The wave format an audio unit plays or records, from its Begin call to its
// End. Used with the board's lock held.
#pragma once

#include "board/records.h"
#include "board/sim/outcome.h"

#include <cstdint>

namespace kdxsim {

struct begun_format {
    bool begun = false;
    wave_format format{};

    // Takes format, unless one is begun, a reserved argument is not 0 or the
    // unit cannot use it (recording: the input's formats, else the output's).
    outcome begin(const wave_format* next, uint32_t reserved1, uint32_t reserved2, bool recording);
};

} // namespace kdxsim
