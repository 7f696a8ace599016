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
#include <string>
#include <thread>
#include <vector>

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

// Whether another thread could take the gate right now, without waiting.
// The probe's own leave must release, whatever nested count this thread
// holds, so it runs with the count put aside.
bool gate_free()
{
    bool free = false;
    set_timeout(timeout::gate_wait, 0);
    const uint32_t nested = dwNestedCalls;
    dwNestedCalls = 0;
    std::thread([&] {
        free = GateEnter(0, "probe");
        if (free)
            GateLeave();
    }).join();
    dwNestedCalls = nested;
    set_timeout(timeout::gate_wait, 30000);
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

// Who got in, in order; each thread enters, notes its name and leaves.
class Turns {
public:
    void enter_and_note(const std::string& name)
    {
        ASSERT_TRUE(GateEnter(0, "turn"));
        {
            std::lock_guard<std::mutex> lock(m_);
            order_.push_back(name);
        }
        GateLeave();
    }
    std::vector<std::string> order()
    {
        std::lock_guard<std::mutex> lock(m_);
        return order_;
    }

private:
    std::mutex m_;
    std::vector<std::string> order_;
};

// On the test clock no wait runs out; each caller is known to wait before
// the next one starts.
TEST_F(GateWait, WaitersGetInInTheOrderTheyCame)
{
    Turns turns;
    std::vector<std::thread> callers;
    for (const char* name : {"a", "b", "c", "d"}) {
        callers.emplace_back([&turns, name] { turns.enter_and_note(name); });
        vadiru_test::await_clock_waiters(static_cast<uint32_t>(callers.size()));
    }
    holder_.reset();
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(turns.order(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The thread that leaves and comes straight back does not pass one that
// waits: the gate is handed over, not let go for whoever is quickest.
TEST_F(GateWait, AThreadComingBackQueuesBehindOneThatWaits)
{
    holder_.reset();
    Turns turns;
    ASSERT_TRUE(GateEnter(0, "looper"));
    std::thread waiter([&turns] { turns.enter_and_note("waiter"); });
    vadiru_test::await_clock_waiters(1);
    GateLeave();
    turns.enter_and_note("looper");
    waiter.join();
    EXPECT_EQ(turns.order(), (std::vector<std::string>{"waiter", "looper"}));
}

// A wait that ran out leaves the queue: the next in line still gets in.
TEST_F(GateWait, AWaiterThatGaveUpDoesNotHoldUpTheNext)
{
    set_timeout(timeout::gate_wait, 100);
    std::thread early([this] { opened_ = zkAVIPlay_Open(1); });
    vadiru_test::await_clock_waiters(1);
    set_timeout(timeout::gate_wait, 30000);
    Turns turns;
    std::thread late([&turns] { turns.enter_and_note("late"); });
    vadiru_test::await_clock_waiters(2);
    plat::hooks::advance_clock(100);
    early.join();
    EXPECT_EQ(opened_, 0u);
    holder_.reset();
    late.join();
    EXPECT_EQ(turns.order(), (std::vector<std::string>{"late"}));
    EXPECT_TRUE(gate_free());
}

// The thread inside an export stands for a host callback run there: its
// calls are refused, the library's own nested calls are not.
TEST_F(Gate, TheHolderIsRefusedUnlessItsCallIsNested)
{
    ASSERT_TRUE(GateEnter(0, "outer"));
    EXPECT_EQ(zkAVIPlay_Open(1), 0u);
    EXPECT_EQ(bOpen, 0u) << "the body did not run";
    const ErrorInfoEx refused = ErrorSnapshot();
    EXPECT_EQ(refused.dwLocation, loc_gate_reentered);
    EXPECT_EQ(refused.dwError, static_cast<uint32_t>(VADIRU_ERR_REENTERED));
    EXPECT_EQ(zkAVIPlay_Open(1 + nested_call), 1u);
    GateLeave();
    EXPECT_TRUE(gate_free());
    EXPECT_EQ(zkAVIPlay_Close(1), 1u);
}

} // namespace
