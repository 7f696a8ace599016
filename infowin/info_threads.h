// The information window's two threads (plat::thread procedures).
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace infowin {

uint32_t DialogThread(void*);
uint32_t UpdateThread(void*);

// Set by InfoWindowClose so that the update thread leaves its sleep at once.
extern plat::event* update_wake;

// InfoWindowClose without the wait for the threads (the Close button).
void CloseWindow();

} // namespace infowin
