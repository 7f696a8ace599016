#include "support/vadiru_test.h"

#include <chrono>
#include <thread>

namespace vadiru_test {

// Real sleeps: the library's own would wait on the test clock.
void await_clock_waiters(uint32_t n)
{
    for (int slept = 0; plat::hooks::clock_waiters() < n && slept < 10000; ++slept)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(plat::hooks::clock_waiters(), n);
}

unsigned time_scale()
{
    return VADIRU_TEST_TIME_SCALE;
}

} // namespace vadiru_test
