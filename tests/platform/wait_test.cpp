// Events, semaphores and the test clock: what a wait releases, and that every
// timed wait and sleep ends when the test moves the clock past its deadline,
// never before.
#include "support/vadiru_test.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using plat::wait_result;

using vadiru_test::await_clock_waiters;

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet)
{
    plat::event* e = plat::event_create(true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::timed_out);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { released += plat::event_wait(e, plat::wait_forever) == wait_result::acquired; });
    EXPECT_TRUE(plat::event_set(e));
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(released, 3);
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::acquired);
    EXPECT_TRUE(plat::event_reset(e));
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::timed_out);
    plat::event_close(e);
}

TEST(Event, AutoResetReleasesOneWaiterPerSet)
{
    plat::event* e = plat::event_create(false, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::acquired) << "created set";
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::timed_out) << "the release reset it";
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (plat::event_wait(e, plat::wait_forever) == wait_result::acquired)
                ++released;
        });
    for (int set = 1; set <= 3; ++set) {
        EXPECT_TRUE(plat::event_set(e));
        while (released < set)
            std::this_thread::yield();
    }
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(released, 3);
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::timed_out);
    EXPECT_TRUE(plat::event_set(e));
    EXPECT_TRUE(plat::event_set(e)); // sets do not add up
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::acquired);
    EXPECT_EQ(plat::event_wait(e, 0), wait_result::timed_out);
    plat::event_close(e);
}

TEST(Semaphore, EachWaitTakesOneCount)
{
    plat::semaphore* s = plat::semaphore_create(2, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(plat::semaphore_wait(s, 0), wait_result::acquired);
    EXPECT_EQ(plat::semaphore_wait(s, 0), wait_result::acquired);
    EXPECT_EQ(plat::semaphore_wait(s, 0), wait_result::timed_out);
    uint32_t previous = 99;
    EXPECT_TRUE(plat::semaphore_release(s, 3, &previous));
    EXPECT_EQ(previous, 0u);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { taken += plat::semaphore_wait(s, plat::wait_forever) == wait_result::acquired; });
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(plat::semaphore_wait(s, 0), wait_result::timed_out);
    plat::semaphore_close(s);
}

TEST(Semaphore, AReleasePastTheMaximumChangesNothing)
{
    plat::semaphore* s = plat::semaphore_create(3, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(plat::semaphore_release(s, 2, nullptr));
    EXPECT_FALSE(plat::semaphore_release(s, 0, nullptr));
    uint32_t previous = 0;
    EXPECT_TRUE(plat::semaphore_release(s, 1, &previous));
    EXPECT_EQ(previous, 3u);
    EXPECT_FALSE(plat::semaphore_release(s, 1, nullptr));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plat::semaphore_wait(s, 0), wait_result::acquired);
    EXPECT_EQ(plat::semaphore_wait(s, 0), wait_result::timed_out);
    plat::semaphore_close(s);
}

TEST(Semaphore, CreationChecksItsCounts)
{
    EXPECT_EQ(plat::semaphore_create(0, 0), nullptr);
    EXPECT_EQ(plat::semaphore_create(3, 2), nullptr);
    EXPECT_EQ(plat::semaphore_create(0, 0x80000000u), nullptr);
}

// ---- the test clock -----------------------------------------------------------

class TestClock : public ::testing::Test {
protected:
    void SetUp() override { plat::hooks::install_clock(start); }
    void TearDown() override { plat::hooks::remove_clock(); }
    // Near the wrap of the 32-bit clock, so that every deadline crosses it.
    static constexpr uint32_t start = 0xFFFFFF00u;
};

TEST_F(TestClock, TickCountReadsIt)
{
    EXPECT_EQ(plat::tick_count(), start);
    plat::hooks::advance_clock(0x200);
    EXPECT_EQ(plat::tick_count(), 0x100u);
    plat::hooks::remove_clock();
    EXPECT_NE(plat::tick_count(), 0x100u) << "the real clock again";
}

uint32_t waits_for_its_event(void* arg)
{
    plat::event_wait(static_cast<plat::event*>(arg), plat::wait_forever);
    return 0;
}

// One object of each kind, made for one test.
struct waitables {
    plat::event* manual = plat::event_create(true, false);
    plat::event* automatic = plat::event_create(false, false);
    plat::semaphore* counts = plat::semaphore_create(0, 1);
    plat::mutex* held = plat::mutex_create();
    plat::event* thread_end = plat::event_create(true, false);
    plat::thread* running = plat::thread_create(waits_for_its_event, thread_end, false);

    ~waitables()
    {
        plat::event_set(thread_end);
        plat::thread_wait(running, plat::wait_forever);
        plat::thread_close(running);
        plat::event_close(manual);
        plat::event_close(automatic);
        plat::semaphore_close(counts);
        plat::mutex_close(held);
        plat::event_close(thread_end);
    }
};

// A wait of each kind. arm (on the test's thread, before the wait) makes the
// wait block; release lets it through; a sleep has neither.
struct timed_wait {
    const char* name;
    wait_result (*wait)(waitables& w, uint32_t timeout);
    void (*arm)(waitables& w);
    void (*release)(waitables& w);
};

void PrintTo(const timed_wait& w, std::ostream* out)
{
    *out << w.name;
}

const timed_wait timed_waits[] = {
    {"ManualEvent", [](waitables& w, uint32_t ms) { return plat::event_wait(w.manual, ms); }, nullptr,
     [](waitables& w) { plat::event_set(w.manual); }},
    {"AutoEvent", [](waitables& w, uint32_t ms) { return plat::event_wait(w.automatic, ms); }, nullptr,
     [](waitables& w) { plat::event_set(w.automatic); }},
    {"Semaphore", [](waitables& w, uint32_t ms) { return plat::semaphore_wait(w.counts, ms); }, nullptr,
     [](waitables& w) { plat::semaphore_release(w.counts, 1, nullptr); }},
    {"Mutex",
     [](waitables& w, uint32_t ms) {
         const wait_result got = plat::mutex_lock(w.held, ms);
         if (got == wait_result::acquired)
             plat::mutex_unlock(w.held);
         return got;
     },
     [](waitables& w) { plat::mutex_lock(w.held, plat::wait_forever); }, [](waitables& w) { plat::mutex_unlock(w.held); }},
    {"Thread", [](waitables& w, uint32_t ms) { return plat::thread_wait(w.running, ms); }, nullptr,
     [](waitables& w) { plat::event_set(w.thread_end); }},
    {"Sleep",
     [](waitables&, uint32_t ms) {
         plat::sleep_ms(ms);
         return wait_result::timed_out;
     },
     nullptr, nullptr},
};

class TimedWaits : public TestClock, public ::testing::WithParamInterface<timed_wait> {
protected:
    void SetUp() override
    {
        TestClock::SetUp();
        if (GetParam().arm != nullptr)
            GetParam().arm(objects_);
    }
    void TearDown() override
    {
        if (waiter_.joinable())
            waiter_.join();
        TestClock::TearDown();
    }
    // The wait on its own thread, which notes the test clock when it ends.
    void start_wait(uint32_t timeout)
    {
        waiter_ = std::thread([this, timeout] {
            result_ = GetParam().wait(objects_, timeout);
            ended_at_ = plat::tick_count();
        });
    }
    wait_result finish()
    {
        waiter_.join();
        return result_;
    }
    void release()
    {
        if (GetParam().release != nullptr)
            GetParam().release(objects_);
    }
    uint32_t waited() const { return ended_at_ - start; }

    waitables objects_;
    std::thread waiter_;
    wait_result result_ = wait_result::failed;
    uint32_t ended_at_ = 0;
};

TEST_P(TimedWaits, EndOnceTheClockPassesTheDeadline)
{
    start_wait(1000);
    await_clock_waiters(1);
    for (int step = 0; step < 3; ++step)
        plat::hooks::advance_clock(333);
    plat::hooks::advance_clock(1);
    EXPECT_EQ(finish(), wait_result::timed_out);
    EXPECT_GE(waited(), 1000u);
    EXPECT_EQ(plat::hooks::clock_waiters(), 0u);
    release();
}

// The waits that something other than the clock can end.
class ReleasableWaits : public TimedWaits {};

std::vector<timed_wait> releasable_waits()
{
    std::vector<timed_wait> waits;
    for (const timed_wait& w : timed_waits)
        if (w.release != nullptr)
            waits.push_back(w);
    return waits;
}

TEST_P(ReleasableWaits, DoNotEndBeforeTheDeadline)
{
    start_wait(1000);
    await_clock_waiters(1);
    plat::hooks::advance_clock(999);
    release();
    EXPECT_EQ(finish(), wait_result::acquired);
    EXPECT_EQ(waited(), 999u);
}

TEST_P(ReleasableWaits, WithoutTimeoutIgnoreTheClock)
{
    start_wait(plat::wait_forever);
    plat::hooks::advance_clock(0xFFFFFFF0u);
    plat::hooks::advance_clock(0xFFFFFFF0u);
    EXPECT_EQ(plat::hooks::clock_waiters(), 0u);
    release();
    EXPECT_EQ(finish(), wait_result::acquired);
}

TEST_P(TimedWaits, WithTimeoutZeroOnlyLook)
{
    start_wait(0);
    EXPECT_EQ(finish(), wait_result::timed_out);
    EXPECT_EQ(waited(), 0u);
    release();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimedWaits, ::testing::ValuesIn(timed_waits),
                         vadiru_test::named_case{});
INSTANTIATE_TEST_SUITE_P(Kinds, ReleasableWaits, ::testing::ValuesIn(releasable_waits()),
                         vadiru_test::named_case{});

} // namespace
