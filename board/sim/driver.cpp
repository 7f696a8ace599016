// The driver's general entry points: the card comes up with kdx_Initialize
// and goes down with kdx_GoodBye, which stops and closes whatever the host
// left running.
#include "board/kdx.h"
#include "board/sim/unit_call.h"

using kdxsim::board;
using kdxsim::refused;
using kdxsim::run_call;
using kdxsim::taken;

extern "C" {

uint32_t VADIRU_STDCALL kdx_Initialize(uint32_t reserved)
{
    return run_call("kdx_Initialize", kdxsim::show(reserved), false, [&](board& b) {
        if (reserved != 0)
            return refused("the argument must be 0");
        b.initialised = true;
        return taken();
    });
}

uint32_t VADIRU_STDCALL kdx_GoodBye(uint32_t reserved)
{
    return run_call("kdx_GoodBye", kdxsim::show(reserved), true, [&](board& b) {
        if (reserved != 0)
            return refused("the argument must be 0");
        b.shut_down();
        return taken();
    });
}

} // extern "C"
