// The checks every capture function but Open makes first.
#pragma once

#include <cstdint>

// Not initialised (loc_not_initialised, Err 350) or no session
// (loc_no_session, Err 352) is reported and gives false.
bool CapSessionReady(uint32_t loc_not_initialised, uint32_t loc_no_session);
