#include "board/sim/handles.h"

namespace kdxsim {

const char* unit_name(unit_id unit)
{
    switch (unit) {
    case unit_id::decoder: return "decoder";
    case unit_id::audio_out: return "audio output";
    case unit_id::encoder: return "encoder";
    }
    return "unit";
}

std::string handle_problem(uint16_t h, unit_id expected, bool is_open)
{
    if (h < uint16_t(unit_id::decoder) || h > uint16_t(unit_id::encoder))
        return "unknown handle " + std::to_string(h);
    if (h != uint16_t(expected))
        return "handle " + std::to_string(h) + " is the " + unit_name(unit_id(h)) + "'s, not the " +
               unit_name(expected) + "'s";
    if (!is_open)
        return std::string("the ") + unit_name(expected) + " is not open";
    return {};
}

} // namespace kdxsim
