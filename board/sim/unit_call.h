// Entry points that hand a handle, and maybe one record, to an operation of
// one of the board's units.
#pragma once

#include "board/sim/board.h"
#include "board/sim/describe.h"

#include <string>

namespace kdxsim {

template <class Unit>
uint32_t unit_call(const char* name, Unit board::*unit, outcome (Unit::*op)(uint16_t), uint16_t h)
{
    return run_call(name, std::to_string(h), true, [&](board& b) { return ((b.*unit).*op)(h); });
}

// The call log shows the record as described.
template <class Unit, class Record>
uint32_t unit_call(const char* name, Unit board::*unit, outcome (Unit::*op)(uint16_t, Record*), uint16_t h,
                   Record* record, const std::string& described)
{
    return run_call(name, join_arguments({std::to_string(h), described}), true,
                    [&](board& b) { return ((b.*unit).*op)(h, record); });
}

} // namespace kdxsim
