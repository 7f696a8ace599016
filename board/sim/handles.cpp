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

std::string unless_done(std::string problem, bool done, const char* missing)
{
    if (problem.empty() && !done)
        return missing;
    return problem;
}

outcome unit_handle::open(uint32_t reserved)
{
    if (reserved != 0)
        return refused("the argument must be 0");
    if (open_)
        return refused(std::string("the ") + unit_name(unit_) + " is already open");
    open_ = true;
    return taken(uint16_t(unit_));
}

} // namespace kdxsim
