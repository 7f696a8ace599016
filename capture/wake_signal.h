// Wakes a waiting thread; a wake given while the thread is busy is kept
// until it next waits.
#pragma once

#include <atomic>
#include <cstdint>

class WakeSignal {
public:
    void Give() { given_.store(true, std::memory_order_release); }
    // Waits until given (or timeout_ms passed); takes the wake.
    void Wait(uint32_t timeout_ms);

private:
    std::atomic<bool> given_{false};
};
