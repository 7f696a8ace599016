// The in-process mutex: timed waits, ownership, recursion.
#include "support/vadiru_test.h"

#include <atomic>
#include <thread>

namespace {

class Mutex : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(m_, nullptr); }
    void TearDown() override { plat::mutex_close(m_); }

    // Runs f on another thread and waits for it.
    template <typename F> void on_other_thread(F f) { std::thread(f).join(); }

    plat::mutex* m_ = plat::mutex_create();
};

TEST_F(Mutex, WaitTimesOutWhileAnotherThreadHoldsIt)
{
    ASSERT_EQ(plat::mutex_lock(m_, plat::wait_forever), plat::wait_result::acquired);
    plat::hooks::install_clock(0);
    std::thread waiter([this] {
        EXPECT_EQ(plat::mutex_lock(m_, 100), plat::wait_result::timed_out);
        EXPECT_GE(plat::tick_count(), 100u);
        EXPECT_EQ(plat::mutex_lock(m_, 0), plat::wait_result::timed_out);
    });
    vadiru_test::await_clock_waiters(1);
    plat::hooks::advance_clock(100);
    waiter.join();
    plat::hooks::remove_clock();
    plat::mutex_unlock(m_);
    on_other_thread([this] {
        EXPECT_EQ(plat::mutex_lock(m_, 100), plat::wait_result::acquired);
        plat::mutex_unlock(m_);
    });
}

TEST_F(Mutex, WaiterGetsItWhenReleased)
{
    ASSERT_EQ(plat::mutex_lock(m_, plat::wait_forever), plat::wait_result::acquired);
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        acquired = plat::mutex_lock(m_, 10000) == plat::wait_result::acquired;
        plat::mutex_unlock(m_);
    });
    plat::sleep_ms(20);
    EXPECT_FALSE(acquired);
    plat::mutex_unlock(m_);
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST_F(Mutex, OwnerMayLockAgainAndMustUnlockAsOften)
{
    ASSERT_EQ(plat::mutex_lock(m_, plat::wait_forever), plat::wait_result::acquired);
    ASSERT_EQ(plat::mutex_lock(m_, 0), plat::wait_result::acquired);
    plat::mutex_unlock(m_);
    on_other_thread([this] { EXPECT_EQ(plat::mutex_lock(m_, 0), plat::wait_result::timed_out); });
    plat::mutex_unlock(m_);
    on_other_thread([this] {
        EXPECT_EQ(plat::mutex_lock(m_, 0), plat::wait_result::acquired);
        plat::mutex_unlock(m_);
    });
}

TEST_F(Mutex, OnlyTheOwnerReleasesIt)
{
    ASSERT_EQ(plat::mutex_lock(m_, plat::wait_forever), plat::wait_result::acquired);
    on_other_thread([this] { plat::mutex_unlock(m_); });
    on_other_thread([this] { EXPECT_EQ(plat::mutex_lock(m_, 0), plat::wait_result::timed_out); });
    plat::mutex_unlock(m_);
}

} // namespace
