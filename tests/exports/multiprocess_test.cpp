// The shared record across real processes: children of this test executable
// attach, Init and report through their exit codes.
#include "frame/shared_state.h"
#include "frame/state.h"
#include "support/vadiru_test.h"
#include "vadiru.h"

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int child_failed = 200;

// Polls the record until done(record) holds; false after 30 s.
template <typename Done>
bool wait_until(Done done)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        SharedLock();
        const SharedState record = *pShared;
        SharedUnlock();
        if (done(record))
            return true;
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        plat::sleep_ms(2);
    }
}

uint32_t attach_count()
{
    SharedLock();
    const uint32_t count = pShared->dwAttachCount;
    SharedUnlock();
    return count;
}

// Exit code: the value its first Init returned.
VADIRU_TEST_CHILD(init_once)
{
    vadiru_process_attach(nullptr);
    const int counter = dwAttachStatus == attach_ok ? zkAVIPlay_Init(0, 0) : child_failed;
    zkAVIPlay_GoodBye(1);
    vadiru_process_detach();
    return counter;
}

// Exit code: the attach count this process sees.
VADIRU_TEST_CHILD(count_attach)
{
    vadiru_process_attach(nullptr);
    const int count = dwAttachStatus == attach_ok ? static_cast<int>(attach_count()) : child_failed;
    vadiru_process_detach();
    return count;
}

// args[0] processes attach at once; each waits until all are counted in,
// Inits, and stays attached until all have. Exit code: its Init counter.
VADIRU_TEST_CHILD(attach_together)
{
    const uint32_t together = static_cast<uint32_t>(std::stoul(args.at(0)));
    vadiru_process_attach(nullptr);
    if (dwAttachStatus != attach_ok)
        return child_failed;
    if (!wait_until([&](const SharedState& r) { return r.dwAttachCount >= together; }))
        return child_failed + 1;
    const int counter = zkAVIPlay_Init(0, 0);
    if (!wait_until([&](const SharedState& r) { return r.wInitCounter >= together; }))
        return child_failed + 2;
    vadiru_process_detach();
    return counter;
}

class SharedRecord : public vadiru_test::AttachedTest {};

TEST_F(SharedRecord, InitCountsAcrossProcesses)
{
    ASSERT_EQ(zkAVIPlay_Init(0, 0), 1);
    EXPECT_EQ(vadiru_test::run_child("init_once"), 2);
    EXPECT_EQ(vadiru_test::run_child("init_once"), 3);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 1); // still initialised here
    zkAVIPlay_GoodBye(1);
}

TEST_F(SharedRecord, CountsEveryAttachedProcess)
{
    EXPECT_EQ(vadiru_test::run_child("count_attach"), 2);
    EXPECT_EQ(attach_count(), 1u);
}

// Four processes create or join the record at the same moment: one creates
// it, and no joiner is reset, so all four are counted and their Inits are
// numbered 1 to 4.
TEST(SharedRecordRace, ProcessesAttachingAtOnceShareOneRecord)
{
    vadiru_test::isolate();
    constexpr int together = 4;
    std::vector<int> counters(together, -1);
    std::vector<std::thread> starters;
    for (int i = 0; i < together; ++i) {
        starters.emplace_back(
            [&counters, i] { counters[i] = vadiru_test::run_child("attach_together", {std::to_string(together)}); });
    }
    for (std::thread& t : starters)
        t.join();
    EXPECT_EQ(std::set<int>(counters.begin(), counters.end()), (std::set<int>{1, 2, 3, 4}));
}

} // namespace
