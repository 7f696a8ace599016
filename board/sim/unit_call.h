// Entry points that hand a handle, and maybe one record, to an operation of
// one of the board's units.
#pragma once

#include "board/sim/board.h"
#include "board/sim/describe.h"

#include <string>

namespace kdxsim {

// A call on handle h; the call log shows h and then what describe gives.
template <class Describe, class Op>
uint32_t handle_call(const char* name, uint16_t h, const Describe& describe, const Op& op)
{
    return run_call(name, [&] { return join_arguments({std::to_string(h), describe()}); }, true, op);
}

// A call whose log shows only the number.
inline describer show(uint32_t number)
{
    return [number] { return std::to_string(number); };
}

// A call whose log shows nothing after the handle.
inline std::string nothing() { return {}; }

// kdx_*_Open: the call returns the unit's handle.
template <class Unit>
uint16_t open_call(const char* name, Unit board::*unit, uint32_t reserved)
{
    return uint16_t(run_call(name, show(reserved), true, [&](board& b) { return (b.*unit).open(reserved); }));
}

template <class Unit>
uint32_t unit_call(const char* name, Unit board::*unit, outcome (Unit::*op)(uint16_t), uint16_t h)
{
    return run_call(name, show(h), true, [&](board& b) { return ((b.*unit).*op)(h); });
}

// The call log shows the record as describe(record) gives it.
template <class Unit, class Record>
uint32_t unit_call(const char* name, Unit board::*unit, outcome (Unit::*op)(uint16_t, Record*), uint16_t h,
                   Record* record, std::string (*describe)(const Record*))
{
    return handle_call(name, h, [&] { return describe(record); },
                       [&](board& b) { return ((b.*unit).*op)(h, record); });
}

// kdx_AudioPlay_Begin and kdx_AudioCap_Begin.
template <class Unit>
uint32_t begin_call(const char* name, Unit board::*unit, uint16_t h, const wave_format* format, uint32_t reserved1,
                    uint32_t reserved2)
{
    auto described = [&] {
        return join_arguments({describe_format(format), std::to_string(reserved1), std::to_string(reserved2)});
    };
    return handle_call(name, h, described, [&](board& b) { return (b.*unit).begin(h, format, reserved1, reserved2); });
}

} // namespace kdxsim
