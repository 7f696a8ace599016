// The exports' state on a real list and the simulated board: a host
// callback inside Prepare cannot call in, no sequence reaches a state the
// library does not have, AllocateOnce survives GoodBye and Init, the play
// properties are handed to the playback thread whole, and a thread that
// waits at the gate gets in in its turn while another loops the transport.
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/playback_test.h"

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using playback_test::board_held;
using playback_test::PlaybackTest;

class ExportState : public PlaybackTest {
protected:
    void set_progress(VadiruProgressFn fn)
    {
        PlayProperties props{sizeof(PlayProperties), 0, 0, 0, nullptr, fn, 0};
        ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
    }
};

// ---- a host callback inside Prepare ------------------------------------------------

struct call_in {
    const char* name;
    uint32_t (*call)();
};

std::string g_clip;
std::vector<std::pair<uint32_t, uint32_t>> g_refusals; // result, location of each call in
const call_in* g_call_in = nullptr;

void VADIRU_CALL progress_calling_in(uint32_t, uint32_t)
{
    const uint32_t result = g_call_in->call();
    g_refusals.emplace_back(result, ErrorSnapshot().dwLocation);
}

const call_in calls_in[] = {
    {"Close", [] { return zkAVIPlay_Close(1); }},
    {"GoodBye", [] { return zkAVIPlay_GoodBye(1); }},
    {"AddFile", [] { return zkAVIPlay_AddFile(1, g_clip.c_str(), 0); }},
    {"Unprepare", [] { return zkAVIPlay_Unprepare(1); }},
    {"Prepare", [] { return zkAVIPlay_Prepare(1); }},
    {"Open", [] { return zkAVIPlay_Open(1); }},
    {"Play", [] { return zkAVIPlay_Play(1); }},
    {"GetPosition", [] {
         PlayPos pos{0, POS_UNIT_FRAMES, 0};
         return zkAVIPlay_GetPosition(1, &pos);
     }},
    {"SetPlayProperties", [] {
         PlayProperties props{sizeof(PlayProperties), 0, 0, 0, nullptr, nullptr, 0};
         return zkAVIPlay_SetPlayProperties(1, &props);
     }},
};

class CallIn : public ExportState, public ::testing::WithParamInterface<call_in> {};

TEST_P(CallIn, FromTheProgressFunctionIsRefusedAndPrepareGoesOn)
{
    add_clip();
    g_clip = add_clip();
    g_refusals.clear();
    g_call_in = &GetParam();
    set_progress(progress_calling_in);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u) << last_report().first;
    const std::vector<std::pair<uint32_t, uint32_t>> refused(2, {0u, loc_gate_reentered});
    EXPECT_EQ(g_refusals, refused);
    EXPECT_EQ(dwFileCount, 2u) << "the list Prepare worked on is the one prepared";
    EXPECT_EQ(bPrepared, 1u);
    EXPECT_EQ(bOpen, 1u);
    EXPECT_EQ(bInitialized, 1u);
    EXPECT_EQ(dwNestedCalls, 0u);
    set_progress(nullptr);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    expect_nothing_held();
}

INSTANTIATE_TEST_SUITE_P(Exports, CallIn, ::testing::ValuesIn(calls_in), vadiru_test::named_case{});

// ---- states the library does not have ----------------------------------------------

TEST_F(ExportState, PrepareWithNoSessionOpenIsRefused)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Close(1), 1u);
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(181u, static_cast<uint32_t>(VADIRU_ERR_NO_SESSION)));
    EXPECT_EQ(bPrepared, 0u);
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    EXPECT_EQ(dwFileCount, 0u);
    expect_nothing_held();
}

// Close and GoodBye undo the list and the session in turn, so that the
// library never stands prepared outside a session or open uninitialised.
TEST_F(ExportState, GoodByeFromAPreparedListUndoesItAll)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    EXPECT_EQ(bPrepared, 0u);
    EXPECT_EQ(bOpen, 0u);
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report().first, 126u);
    expect_nothing_held();
}

// ---- AllocateOnce across GoodBye and Init ---------------------------------------------

class AllocateOnceAgain : public ExportState {
protected:
    std::string extra_settings() const override { return "AllocateOnce=1\n"; }
};

TEST_F(AllocateOnceAgain, PrepareWorksAfterGoodByeAndANewInit)
{
    for (int round = 0; round < 3; ++round) {
        add_clip();
        ASSERT_EQ(zkAVIPlay_Prepare(1), 1u) << round << ": " << last_report().first << "/" << last_report().second;
        EXPECT_EQ(board_held().decoder_registrations, 37u);
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
        EXPECT_EQ(board_held().decoder_registrations, 0u) << "given back with the driver";
        ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
        ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    }
}

// ---- the play properties ---------------------------------------------------------------

TEST_F(ExportState, ARefusedPropertiesRecordChangesNothing)
{
    int window = 0;
    PlayProperties kept{sizeof(PlayProperties), 0, 4194304, 16384, &window, nullptr, 5};
    ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &kept), 1u);
    PlayProperties bad{sizeof(PlayProperties) + 1, 0, 8388608, 32768, nullptr, nullptr, 9};
    EXPECT_EQ(zkAVIPlay_SetPlayProperties(1, &bad), 0u);
    EXPECT_EQ(last_report(), std::make_pair(301u, static_cast<uint32_t>(VADIRU_ERR_RECORD_SIZE)));
    PlayProperties now{sizeof(PlayProperties)};
    ASSERT_EQ(zkAVIPlay_GetPlayProperties(1, &now), 1u);
    EXPECT_EQ(now.dwCacheSize, 4194304u);
    EXPECT_EQ(now.dwBlockSize, 16384u);
    EXPECT_EQ(now.hWnd, &window);
    EXPECT_EQ(now.dwProgressUser, 5u);
    EXPECT_EQ(hPlayWindow.load(), &window);
}

// The playback thread reads the window as it starts while the host sets
// new properties: the ThreadSanitizer build sees any unguarded hand-over.
TEST_F(ExportState, PropertiesSetWhilePlaybackStartsAreHandedOverWhole)
{
    add_clip({.frames = 50});
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    std::atomic<bool> done{false};
    std::thread setter([&] {
        PlayProperties props{sizeof(PlayProperties), 0, 0, 0, nullptr, nullptr, 0};
        while (!done)
            zkAVIPlay_SetPlayProperties(1, &props);
    });
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(zkAVIPlay_Play(1), 1u) << i << ": " << last_report().first;
        zkAVIPlay_Stop(1);
    }
    done = true;
    setter.join();
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    expect_nothing_held();
}

// ---- the gate's turns under a transport loop ---------------------------------------------

// The loop leaves Pause out while Pause followed by Stop can hang the
// Windows build's playback thread (mended with the thread's parking).
// Between the start and the end of one GetPosition, the looping thread
// finishes at most the call it was in, one more that came in before the
// waiter queued, and one between the waiter's leaving and its count: with
// the gate handed over in turn, never more, however long each call takes.
TEST_F(ExportState, AGatedCallGetsInInItsTurnWhileAnotherThreadLoopsTheTransport)
{
    add_clip({.frames = 200});
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    std::atomic<uint32_t> looped{0};
    std::atomic<bool> done{false};
    std::thread looper([&] {
        uint32_t (*const transport[])(uint32_t) = {zkAVIPlay_Play, zkAVIPlay_Stop};
        for (uint32_t i = 0; !done; ++i) {
            transport[i % std::size(transport)](1);
            looped.fetch_add(1);
        }
    });
    while (looped < 3)
        std::this_thread::yield();
    uint32_t most = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t before = looped;
        PlayPos pos{0, POS_UNIT_FRAMES, 0};
        EXPECT_EQ(zkAVIPlay_GetPosition(1, &pos), 1u);
        most = std::max(most, looped - before);
    }
    done = true;
    looper.join();
    EXPECT_LE(most, 3u);
    zkAVIPlay_Stop(1);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
}

} // namespace
