// Init, GoodBye, Open and Close: the state they move between, the shared
// record they keep, and their refusals.
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/shared_state.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/queries.h"
#include "support/vadiru_test.h"

#include <cstring>
#include <functional>

namespace {

class Lifecycle : public vadiru_test::AttachedTest {
protected:
    void TearDown() override
    {
        if (bInitialized)
            zkAVIPlay_GoodBye(1);
        AttachedTest::TearDown();
    }
    void set_init_counter(uint16_t value)
    {
        SharedLock();
        pShared->wInitCounter = value;
        SharedUnlock();
    }
    SharedState shared()
    {
        SharedLock();
        const SharedState copy = *pShared;
        SharedUnlock();
        return copy;
    }
};

TEST_F(Lifecycle, AttachCountsTheProcessIntoAFreshRecord)
{
    EXPECT_EQ(dwAttachStatus, attach_ok);
    const SharedState s = shared();
    EXPECT_EQ(s.dwAttachCount, 1u);
    EXPECT_EQ(s.bSessionOpen, 0u);
    EXPECT_EQ(s.wInitCounter, 0u);
    EXPECT_EQ(s.bDriverInit, 0u);
}

TEST_F(Lifecycle, InitAdvancesTheCounterOnceWhileInitialised)
{
    set_init_counter(41);
    EXPECT_EQ(zkAVIPlay_Init(7, 8), 42);
    EXPECT_EQ(bInitialized, 1u);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 1);
    EXPECT_EQ(shared().wInitCounter, 42u);
    EXPECT_EQ(dwNestedCalls, 0u);
}

TEST_F(Lifecycle, TheCounterWrapsFrom4999To1)
{
    set_init_counter(4999);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 1);
    EXPECT_EQ(bInitialized, 1u);
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    EXPECT_EQ(zkAVICap_Init(0, 0), 2);
    EXPECT_EQ(zkAVICap_GoodBye(2), 1u);
    EXPECT_EQ(bInitialized, 0u);
}

TEST_F(Lifecycle, InitClearsStatusWindowAndResources)
{
    for (auto* field : {&playStatus.dwEntries, &playStatus.dwClip, &playStatus.dwClipFrames, &playStatus.dwPlayedFrames,
                        &playStatus.dwClipDropped, &playStatus.dwDropped})
        *field = 9;
    playProperties.dwReserved = 5;
    playProperties.hWnd = &playStatus;
    playProperties.dwCacheSize = 1234;
    dwResourceState = 0x400;
    dwAudioHdrsPrepared = dwSlotsPrepared = dwAudioIdxBufs = dwVideoIdxBufs = 3;
    SetLastErrorCode(117);

    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    const PlayStatus cleared = {0, 0, 0, 0, 0, 0, 0, 9};
    const PlayStatus status = StatusSnapshot(9);
    EXPECT_EQ(std::memcmp(&status, &cleared, sizeof cleared), 0);
    EXPECT_EQ(playProperties.dwReserved, 0u);
    EXPECT_EQ(playProperties.hWnd, nullptr);
    EXPECT_EQ(playProperties.dwCacheSize, 1234u);
    EXPECT_EQ(dwResourceState, 0u);
    EXPECT_EQ(dwAudioHdrsPrepared + dwSlotsPrepared + dwAudioIdxBufs + dwVideoIdxBufs, 0u);
    EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(Lifecycle, OpenEmptiesTheListAndMarksTheRecord)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    dwFileCount = 5;
    dwHostPriorityClass = dwHostThreadPriority = 9;
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    EXPECT_EQ(dwFileCount, 0u);
    EXPECT_EQ(dwHostPriorityClass + dwHostThreadPriority, 0u);
    EXPECT_EQ(bOpen, 1u);
    EXPECT_EQ(shared().bSessionOpen, 1u);

    dwFileCount = 3; // entries survive Close
    ASSERT_EQ(zkAVIPlay_Close(1), 1u);
    EXPECT_EQ(dwFileCount, 3u);
    EXPECT_EQ(bOpen, 0u);
    EXPECT_EQ(shared().bSessionOpen, 0u);
}

TEST_F(Lifecycle, GoodByeClosesAnOpenSession)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    EXPECT_EQ(zkAVIPlay_GoodBye(1), 1u);
    EXPECT_EQ(bOpen, 0u);
    EXPECT_EQ(bInitialized, 0u);
    EXPECT_EQ(shared().bSessionOpen, 0u);
    EXPECT_EQ(dwNestedCalls, 0u);
    // Closed for real: a new session opens.
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(zkAVIPlay_Open(1), 1u);
}

struct Refusal {
    const char* name;
    bool initialised, open;
    std::function<uint32_t()> call;
    uint32_t loc, err;
};

void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

class Refusals : public Lifecycle, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, ReportTheirLocationAndError)
{
    const Refusal& r = GetParam();
    if (r.initialised) {
        ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    }
    if (r.open) {
        ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    }
    EXPECT_EQ(r.call(), 0u);
    const ErrorInfoEx info = ErrorSnapshot();
    EXPECT_EQ(info.dwLocation, r.loc);
    EXPECT_EQ(info.dwError, r.err);
    EXPECT_EQ(LastErrorCode(), r.err);
    EXPECT_EQ(dwNestedCalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Refusals,
    ::testing::Values(Refusal{"GoodByeUninitialised", false, false, [] { return zkAVIPlay_GoodBye(1); }, 112, 300},
                      Refusal{"CapGoodByeUninitialised", false, false, [] { return zkAVICap_GoodBye(1); }, 112, 300},
                      Refusal{"OpenUninitialised", false, false, [] { return zkAVIPlay_Open(1); }, 113, 300},
                      Refusal{"OpenTwice", true, true, [] { return zkAVIPlay_Open(1); }, 114, 301},
                      Refusal{"CloseUninitialised", false, false, [] { return zkAVIPlay_Close(1); }, 115, 300},
                      Refusal{"CloseWithoutOpen", true, false, [] { return zkAVIPlay_Close(1); }, 116, 302},
                      Refusal{"UnprepareUninitialised", false, false, [] { return zkAVIPlay_Unprepare(1); }, 128, 300},
                      Refusal{"UnprepareUnprepared", true, true, [] { return zkAVIPlay_Unprepare(1); }, 129, 304}),
    vadiru_test::named_case{});

} // namespace
