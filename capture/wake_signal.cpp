#include "capture/wake_signal.h"

#include "platform/platform.h"

void WakeSignal::Wait(uint32_t timeout_ms)
{
    const uint32_t start = plat::tick_count();
    while (!given_.exchange(false, std::memory_order_acq_rel)) {
        if (plat::tick_count() - start >= timeout_ms)
            return;
        plat::sleep_ms(1);
    }
}
