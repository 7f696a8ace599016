// Event delivery: one thread per event, a callback that blocks holds up
// nothing, and detach waits (bounded) for deliveries still running.
#include "frame/errors.h"
#include "platform/hooks.h"
#include "playback/events.h"
#include "playback/playback_test.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using playback_test::PlaybackTest;

// A callback that counts its calls and blocks until released.
struct Gatekeeper {
    std::mutex lock;
    std::condition_variable changed;
    uint32_t entered = 0;
    uint32_t left = 0;
    uint32_t codes = 0; // or of the codes seen
    bool open = false;
};
Gatekeeper keeper;

void VADIRU_CALL blocking_callback(uint32_t code, uint32_t user)
{
    std::unique_lock<std::mutex> hold(keeper.lock);
    EXPECT_EQ(user, 42u);
    ++keeper.entered;
    keeper.codes |= code;
    keeper.changed.notify_all();
    keeper.changed.wait(hold, [] { return keeper.open; });
    ++keeper.left;
}

void VADIRU_CALL other_callback(uint32_t, uint32_t) {}

class Events : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        std::lock_guard<std::mutex> hold(keeper.lock);
        keeper.entered = 0;
        keeper.left = 0;
        keeper.codes = 0;
        keeper.open = false;
    }
    void TearDown() override
    {
        release();
        PlaybackTest::TearDown();
    }
    static void release()
    {
        std::lock_guard<std::mutex> hold(keeper.lock);
        keeper.open = true;
        keeper.changed.notify_all();
    }
    static bool wait_entered(uint32_t n)
    {
        std::unique_lock<std::mutex> hold(keeper.lock);
        return keeper.changed.wait_for(hold, std::chrono::seconds(20), [n] { return keeper.entered >= n; });
    }
};

TEST_F(Events, ANullCallbackIsRefusedAndTheOldOneStays)
{
    ASSERT_EQ(zkAVIPlay_SetCallback(1, blocking_callback, 42), 1u);
    EXPECT_EQ(zkAVIPlay_SetCallback(1, nullptr, 42), 0u);
    EXPECT_EQ(last_report(), std::make_pair(142u, 401u));
    SendEvent(PLAYEV_STARTED);
    EXPECT_TRUE(wait_entered(1));
}

TEST_F(Events, EventsBeforeACallbackAreLost)
{
    SendEvent(PLAYEV_STARTED);
    EXPECT_EQ(EventDeliveriesPending(), 0u);
    ASSERT_EQ(zkAVIPlay_SetCallback(1, blocking_callback, 42), 1u);
    SendEvent(PLAYEV_LISTEND);
    ASSERT_TRUE(wait_entered(1));
    std::lock_guard<std::mutex> hold(keeper.lock);
    EXPECT_EQ(keeper.codes, PLAYEV_LISTEND);
}

TEST_F(Events, EachEventRunsOnItsOwnThread)
{
    ASSERT_EQ(zkAVIPlay_SetCallback(1, blocking_callback, 42), 1u);
    for (uint32_t code : {1u, 16u, 16u, 32u, 4u, 8u})
        SendEvent(code); // none waits for a blocked callback
    // All six are inside the callback at once.
    EXPECT_TRUE(wait_entered(6));
    EXPECT_EQ(EventDeliveriesPending(), 6u);
    // The gate is free for the host meanwhile.
    EXPECT_EQ(zkAVIPlay_SetCallback(1, blocking_callback, 42), 1u);
    release();
    for (int i = 0; i < 2000 && EventDeliveriesPending() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(EventDeliveriesPending(), 0u);
    std::lock_guard<std::mutex> hold(keeper.lock);
    EXPECT_EQ(keeper.codes, 1u | 16u | 32u | 4u | 8u);
}

// Waits (without a limit that matters) until something waits on the test clock.
void await_clock_waiter()
{
    for (int i = 0; i < 20000 && plat::hooks::clock_waiters() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(Events, DetachWaitsBoundedForDeliveriesStillRunning)
{
    ASSERT_EQ(zkAVIPlay_SetCallback(1, blocking_callback, 42), 1u);
    plat::hooks::install_clock(1000);
    SendEvent(PLAYEV_STOPPED);
    ASSERT_TRUE(wait_entered(1));
    std::atomic<int> ended{-1};
    std::thread detacher([&] { ended = EventsDetach(5000) ? 1 : 0; });
    await_clock_waiter();
    plat::hooks::advance_clock(4990);
    EXPECT_EQ(ended.load(), -1); // still within its bound
    plat::hooks::advance_clock(20);
    detacher.join();
    EXPECT_EQ(ended.load(), 0); // gave up, the callback still blocked
    plat::hooks::remove_clock();

    release();
    EXPECT_TRUE(EventsDetach(20000));
    EXPECT_EQ(EventDeliveriesPending(), 0u);
    // Detach forgets the callback.
    SendEvent(PLAYEV_STARTED);
    EXPECT_EQ(EventDeliveriesPending(), 0u);
    ASSERT_EQ(zkAVIPlay_SetCallback(1, other_callback, 0), 1u);
}

// The host unloads the library while a callback still runs: the callback
// ends while detach waits for it.
TEST_F(Events, ProcessDetachWaitsForARunningCallback)
{
    ASSERT_EQ(zkAVIPlay_SetCallback(1, blocking_callback, 42), 1u);
    plat::hooks::install_clock(1000);
    SendEvent(PLAYEV_ERROR);
    ASSERT_TRUE(wait_entered(1));
    std::thread opener([] {
        await_clock_waiter();
        release();
    });
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    vadiru_process_detach();
    {
        std::lock_guard<std::mutex> hold(keeper.lock);
        EXPECT_EQ(keeper.left, 1u);
    }
    opener.join();
    plat::hooks::remove_clock();
    EXPECT_EQ(EventDeliveriesPending(), 0u);
    vadiru_process_attach(nullptr);
}

} // namespace
