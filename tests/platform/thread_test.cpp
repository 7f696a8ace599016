// Threads: exit codes, a start held until resumed, waits.
#include "support/vadiru_test.h"

#include <atomic>
#include <thread>

namespace {

// Static storage: a thread may take one more step after the test is done
// with it, and must not step on a test's stack when it does.
struct worker {
    std::atomic<uint32_t> steps{0};
    std::atomic<bool> release{false};
};

// Counts its steps until released.
uint32_t counting(void* arg)
{
    auto* w = static_cast<worker*>(arg);
    while (!w->release) {
        ++w->steps;
        plat::sleep_ms(1);
    }
    return 7;
}

// Busy until released, waiting on nothing; one step says it has started.
uint32_t spinning(void* arg)
{
    auto* w = static_cast<worker*>(arg);
    w->steps = 1;
    while (!w->release)
        ;
    return 5;
}

void wait_for_steps(const worker& w, uint32_t at_least)
{
    for (int waited = 0; w.steps < at_least && waited < 10000; ++waited)
        plat::sleep_ms(1);
    ASSERT_GE(w.steps, at_least);
}

TEST(Thread, ExitCodeIsStillActiveUntilItReturns)
{
    static worker w;
    plat::thread* t = plat::thread_create(counting, &w, false);
    ASSERT_NE(t, nullptr);
    wait_for_steps(w, 1);
    EXPECT_EQ(plat::thread_exit_code(t), plat::still_active);
    w.release = true;
    EXPECT_EQ(plat::thread_wait(t, plat::wait_forever), plat::wait_result::acquired);
    EXPECT_EQ(plat::thread_exit_code(t), 7u);
    plat::thread_close(t);
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume)
{
    static worker w;
    plat::thread* t = plat::thread_create(counting, &w, true);
    ASSERT_NE(t, nullptr);
    plat::sleep_ms(30);
    EXPECT_EQ(w.steps, 0u);
    EXPECT_EQ(plat::thread_exit_code(t), plat::still_active);
    plat::thread_resume(t);
    wait_for_steps(w, 1);
    w.release = true;
    EXPECT_EQ(plat::thread_wait(t, 10000), plat::wait_result::acquired);
    plat::thread_close(t);
}

TEST(Thread, WaitTimesOutWhileItRuns)
{
    static worker w;
    plat::thread* t = plat::thread_create(spinning, &w, false);
    ASSERT_NE(t, nullptr);
    plat::hooks::install_clock(0);
    std::thread waiter([t] { EXPECT_EQ(plat::thread_wait(t, 30), plat::wait_result::timed_out); });
    vadiru_test::await_clock_waiters(1);
    plat::hooks::advance_clock(30);
    waiter.join();
    plat::hooks::remove_clock();
    EXPECT_EQ(plat::thread_exit_code(t), plat::still_active);
    w.release = true;
    EXPECT_EQ(plat::thread_wait(t, plat::wait_forever), plat::wait_result::acquired);
    EXPECT_EQ(plat::thread_exit_code(t), 5u);
    plat::thread_close(t);
}

TEST(Thread, PrioritiesAreBestEffort)
{
    static worker w;
    plat::thread* t = plat::thread_create(counting, &w, true);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(plat::thread_set_priority(t, 15));
    EXPECT_TRUE(plat::thread_set_priority(t, -15));
    EXPECT_TRUE(plat::process_set_priority_class(0x20));
    w.release = true;
    plat::thread_resume(t);
    EXPECT_EQ(plat::thread_wait(t, 10000), plat::wait_result::acquired);
    plat::thread_close(t);
}

} // namespace
