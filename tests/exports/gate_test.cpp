// The API gate: one thread of a process inside the gated exports at a time;
// nested calls neither wait nor release; a gate held for 30 s fails the call.
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "frame/timeouts.h"
#include "support/vadiru_test.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Holds the gate on its own thread until released.
class GateHolder {
public:
    GateHolder()
        : thread_([this] {
              GateEnter(0, "holder");
              std::unique_lock<std::mutex> lock(m_);
              held_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return release_; });
              GateLeave();
          })
    {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [this] { return held_; });
    }
    ~GateHolder()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            release_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool held_ = false, release_ = false;
    std::thread thread_;
};

// Whether another thread could take the gate right now.
bool gate_free()
{
    bool free = false;
    std::thread([&] {
        free = plat::mutex_lock(hGate, 0) == plat::wait_result::acquired;
        if (free)
            plat::mutex_unlock(hGate);
    }).join();
    return free;
}

class Gate : public vadiru_test::AttachedTest {
protected:
    void SetUp() override
    {
        AttachedTest::SetUp();
        ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    }
    void TearDown() override
    {
        zkAVIPlay_GoodBye(1);
        AttachedTest::TearDown();
    }
};

TEST_F(Gate, ExportsLeaveTheGateFree)
{
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 1); // already initialised
    EXPECT_TRUE(gate_free());
    EXPECT_EQ(zkAVIPlay_Open(1), 1u);
    EXPECT_EQ(zkAVIPlay_Open(1), 0u); // refused
    EXPECT_TRUE(gate_free());
    EXPECT_EQ(zkAVIPlay_GoodBye(1), 1u); // with a nested Close
    EXPECT_TRUE(gate_free());
    EXPECT_EQ(dwNestedCalls, 0u);
}

TEST_F(Gate, OnlyTheLow16BitsOfTheCallerValueCount)
{
    for (uint32_t nested : {10000u, 10001u, 65535u, 0x12710u}) {
        ASSERT_TRUE(GateEnter(nested, "test"));
        EXPECT_EQ(dwNestedCalls, 1u) << nested;
        EXPECT_TRUE(gate_free()) << nested;
        GateLeave();
        EXPECT_EQ(dwNestedCalls, 0u);
    }
    for (uint32_t host : {0u, 9999u, 0x10005u, 0xFFFF0000u}) {
        ASSERT_TRUE(GateEnter(host, "test"));
        EXPECT_EQ(dwNestedCalls, 0u) << host;
        EXPECT_FALSE(gate_free()) << host;
        GateLeave();
        EXPECT_TRUE(gate_free()) << host;
    }
}

// The holder stands for the outer export: the nested Open runs at once and
// leaves the gate with its owner.
TEST_F(Gate, NestedCallsNeitherWaitNorRelease)
{
    GateHolder holder;
    EXPECT_EQ(zkAVIPlay_Open(1 + nested_call), 1u);
    EXPECT_EQ(bOpen, 1u);
    EXPECT_EQ(dwNestedCalls, 0u);
    EXPECT_FALSE(gate_free());
    EXPECT_EQ(zkAVIPlay_Close(1 + nested_call), 1u);
    EXPECT_FALSE(gate_free());
}

// An Open(1) on its own thread while the holder keeps the gate, on the test
// clock; the test moves the clock once the call waits at the gate.
class GateWait : public Gate {
protected:
    void SetUp() override
    {
        Gate::SetUp();
        plat::hooks::install_clock(1000);
        holder_.emplace();
    }
    void TearDown() override
    {
        holder_.reset();
        if (caller_.joinable())
            caller_.join();
        Gate::TearDown();
    }
    void start_open()
    {
        caller_ = std::thread([this] { opened_ = zkAVIPlay_Open(1); });
        vadiru_test::await_clock_waiters(1);
    }
    uint32_t opened()
    {
        caller_.join();
        return opened_;
    }

    std::optional<GateHolder> holder_;
    std::thread caller_;
    uint32_t opened_ = 99;
};

TEST_F(GateWait, AGateHeldFor30SecondsFailsTheCall)
{
    start_open();
    plat::hooks::advance_clock(30000);
    EXPECT_EQ(opened(), 0u);
    EXPECT_EQ(bOpen, 0u) << "the body did not run";
    ErrorInfoEx info{};
    ASSERT_EQ(zkAVIPlay_GetErrorEx(1 + nested_call, &info), 1u); // past the gate still held
    EXPECT_EQ(info.dwLocation, loc_gate_busy);
    EXPECT_EQ(info.dwError, static_cast<uint32_t>(VADIRU_ERR_BUSY));
}

TEST_F(GateWait, AGateFreedWithinTheWaitLetsTheCallIn)
{
    start_open();
    plat::hooks::advance_clock(29999);
    holder_.reset();
    EXPECT_EQ(opened(), 1u);
    EXPECT_EQ(bOpen, 1u);
    EXPECT_TRUE(gate_free());
}

TEST_F(GateWait, TheWaitIsTheOneTestsShorten)
{
    set_timeout(timeout::gate_wait, 50);
    start_open();
    plat::hooks::advance_clock(50);
    EXPECT_EQ(opened(), 0u);
    set_timeout(timeout::gate_wait, 30000);
}

} // namespace
