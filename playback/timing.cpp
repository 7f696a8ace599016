#include "playback/timing.h"

#include <atomic>

namespace {

constexpr uint32_t defaults[] = {5000, 5000, 1000, 2000, 3000, 10, 80, 150};
static_assert(sizeof defaults / sizeof defaults[0] == static_cast<uint32_t>(engine_timeout::count));

std::atomic<uint32_t> overrides[static_cast<uint32_t>(engine_timeout::count)] = {};

} // namespace

uint32_t EngineTimeout(engine_timeout which)
{
    const uint32_t i = static_cast<uint32_t>(which);
    const uint32_t value = overrides[i].load(std::memory_order_relaxed);
    return value != 0 ? value : defaults[i];
}

void SetEngineTimeout(engine_timeout which, uint32_t ms)
{
    overrides[static_cast<uint32_t>(which)].store(ms, std::memory_order_relaxed);
}
