// The playback thread from the host's side: Pause parks it at a safe point,
// Pause at the end of the list changes nothing, and a thread held up in a
// read beyond the host's bound keeps what it uses until it returns, while
// every call that would start, prepare or free again is refused.
#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"
#include "frame/errors.h"
#include "frame/memory.h"
#include "frame/state.h"
#include "frame/timeouts.h"
#include "media/play_list.h"
#include "platform/hooks.h"
#include "playback/caches.h"
#include "playback/engine_state.h"
#include "playback/playback_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace engine_test {
namespace {

using plat::hooks::release_reads;
using plat::hooks::stall_read;
using plat::hooks::stalled_reads;

constexpr uint32_t short_bound_ms = 50;

class PlaybackThread : public EngineTest {
protected:
    void TearDown() override
    {
        bInPlay = 0;
        plat::hooks::clear_failures();
        set_timeout(timeout::play_thread_end, 2000);
        set_timeout(timeout::play_park, 2000);
        set_timeout(timeout::play_thread_ending, 30000);
        EngineTest::TearDown();
    }
    static uint32_t count(uint32_t code)
    {
        const auto seen = events();
        return static_cast<uint32_t>(std::count(seen.begin(), seen.end(), code));
    }
    static void expect_report(uint32_t location, uint32_t error)
    {
        EXPECT_EQ(ErrorSnapshot().dwLocation, location);
        EXPECT_EQ(ErrorSnapshot().dwError, error);
    }
    // A clip larger than the AVI cache: the reader reads while it plays, and
    // the thread's first read stalls (armed before Play: at full speed the
    // thread may read the whole clip before the host hears it started).
    void play_big()
    {
        ASSERT_TRUE(add({{small_clip("big", 700, 0)}}));
        ASSERT_TRUE(prepare());
        stall_read(1);
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    }
    // Ten seconds of a clip at the board's real pace, started.
    void play_long()
    {
        sim("KDXSIM_SPEED", "realtime");
        ASSERT_TRUE(add({{small_clip("long", 250, 0)}}));
        ASSERT_TRUE(prepare());
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    }
    // The playback thread blocked inside a file read.
    static void stall_next_read()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (stalled_reads() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(stalled_reads(), 1u) << "the reader never read";
    }
    // Nothing was released under the stalled thread, and calls that would
    // start, prepare or free again are refused; the ungated queries answer.
    static void expect_refused_while_stalled()
    {
        EXPECT_NE(dwResourceState.load() & res_caches, 0u);
        for (auto call : {+[] { return zkAVIPlay_Play(1); }, +[] { return zkAVIPlay_Prepare(1); },
                          +[] { return zkAVIPlay_Unprepare(1); }, +[] { return zkAVIPlay_Close(1); }}) {
            EXPECT_EQ(call(), 0u);
            EXPECT_EQ(ErrorSnapshot().dwLocation, 381u);
            EXPECT_EQ(ErrorSnapshot().dwError, uint32_t(VADIRU_ERR_PLAYING));
        }
        PlayPos pos{0, POS_UNIT_FRAMES, 0};
        EXPECT_EQ(zkAVIPlay_SetPosition(1, &pos, 0), 0u);
        EXPECT_EQ(ErrorSnapshot().dwLocation, 381u);
        const CacheInfo* info = nullptr;
        EXPECT_EQ(zkAVIPlay_GetCacheInfo(1, &info), 0u);
        EXPECT_EQ(ErrorSnapshot().dwLocation, 381u);
        EXPECT_EQ(zkAVIPlay_StillPlaying(), 1u);
        PlayStatus status{};
        EXPECT_EQ(zkAVIPlay_GetStatus(1, &status), 1u);
        EXPECT_NE(bThreadAlive.load(), 0u);
    }
    // Once the read returns, the thread releases what it held by itself.
    void expect_released_by_the_thread(uint32_t ending = PLAYEV_STOPPED)
    {
        release_reads();
        ASSERT_TRUE(wait_thread_gone());
        ASSERT_TRUE(wait_event(ending));
        EXPECT_EQ(dwResourceState.load() & ~uint32_t(res_video_index | res_audio_index), 0u);
        kdxsim_held held{};
        kdxsim_get_held(&held);
        EXPECT_EQ(held.decoder_open, 0u);
        EXPECT_EQ(held.decoder_registrations, 0u);
        EXPECT_EQ(zkAVIPlay_Play(1), 0u);
        expect_report(132, VADIRU_ERR_NOT_PREPARED);
        const CacheInfo* info = nullptr;
        EXPECT_EQ(zkAVIPlay_GetCacheInfo(1, &info), 0u);
        expect_report(150, VADIRU_ERR_NOT_PREPARED);
        EXPECT_EQ(zkAVIPlay_Unprepare(1), 1u) << ErrorSnapshot().dwLocation;
        EXPECT_EQ(dwResourceState.load(), 0u);
    }
};

// Pause finds the list playing, and the thread ends (here: its read fails)
// while Pause waits for it to park: Pause fails with a report and sends no
// event, and the next Play finds the ended playback, not a stale thread.
TEST_F(PlaybackThread, PauseWhileTheThreadEndsFailsWithAReportAndNoEvent)
{
    play_big();
    stall_next_read();
    std::atomic<bool> pausing{false};
    std::thread ender([&] {
        while (!pausing)
            std::this_thread::yield();
        plat::hooks::inject_failure(plat::hooks::op::file_read, 1, true, 5);
        release_reads();
    });
    pausing = true;
    EXPECT_EQ(zkAVIPlay_Pause(1), 0u);
    ender.join();
    expect_report(138, VADIRU_ERR_NOT_PLAYING);
    ASSERT_TRUE(wait_event(PLAYEV_ERROR));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(count(PLAYEV_PAUSED), 0u);
    EXPECT_EQ(bPaused.load(), 0u);
    plat::hooks::clear_failures();
    EXPECT_EQ(zkAVIPlay_Play(1), 0u);
    expect_report(132, VADIRU_ERR_NOT_PREPARED);
}

TEST_F(PlaybackThread, PauseParksTheThreadWhereItCallsNoBoardFunction)
{
    ASSERT_NO_FATAL_FAILURE(play_long());
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u) << ErrorSnapshot().dwLocation;
    kdxsim_counters before{};
    kdxsim_get_counters(&before);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kdxsim_counters after{};
    kdxsim_get_counters(&after);
    EXPECT_EQ(after.calls, before.calls);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_RESUMED));
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STOPPED));
}

// A read that does not come back: Pause gives up within its bound, with a
// report, and the playback goes on once the read returns.
TEST_F(PlaybackThread, PauseDuringAStalledReadFailsWithinItsBound)
{
    set_timeout(timeout::play_park, short_bound_ms);
    play_big();
    stall_next_read();
    EXPECT_EQ(zkAVIPlay_Pause(1), 0u);
    expect_report(383, VADIRU_ERR_SYSTEM);
    EXPECT_EQ(bPaused.load(), 0u);
    EXPECT_EQ(count(PLAYEV_PAUSED), 0u);
    release_reads();
    set_timeout(timeout::play_park, 2000);
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_STOPPED));
    EXPECT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(dwResourceState.load(), 0u);
}

// Stop, and Unprepare, Close and SetPosition through it, wait their bound
// and no more; the thread keeps its caches and files until the read returns.
struct ending_call {
    const char* name;
    uint32_t (*call)();
    uint32_t ending; // the event the thread ends with
};

class StalledEnding : public PlaybackThread, public ::testing::WithParamInterface<ending_call> {};

TEST_P(StalledEnding, ReturnsWithinItsBoundAndFreesNothingUnderTheThread)
{
    set_timeout(timeout::play_thread_end, short_bound_ms);
    play_big();
    stall_next_read();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetParam().call(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(bRunning.load(), 0u);
    expect_refused_while_stalled();
    expect_released_by_the_thread(GetParam().ending);
}

const ending_call ending_calls[] = {
    {"Stop", [] { return zkAVIPlay_Stop(1); }, PLAYEV_STOPPED},
    {"Unprepare", [] { return zkAVIPlay_Unprepare(1); }, PLAYEV_STOPPED},
    {"Close", [] { return zkAVIPlay_Close(1); }, PLAYEV_STOPPED},
    {"SetPosition",
     [] {
         const PlayPos pos{0, POS_UNIT_FRAMES, 5};
         return zkAVIPlay_SetPosition(1, &pos, 0);
     },
     PLAYEV_REPOSITIONED},
};

INSTANTIATE_TEST_SUITE_P(Calls, StalledEnding, ::testing::ValuesIn(ending_calls),
                         [](const auto& test) { return std::string(test.param.name); });

// A thread ending by itself at the end of the list, held up there longer
// than the wait for an ending thread (by a Play the test marks as still
// running), keeps its handle: Play is refused instead of starting a second
// thread over the same state.
TEST_F(PlaybackThread, AnEndingThreadThatDoesNotEndInTimeKeepsItsHandle)
{
    set_timeout(timeout::play_thread_ending, short_bound_ms);
    ASSERT_TRUE(add({{small_clip("a", 10, 0)}}));
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    bInPlay = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bRunning.load() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    plat::thread* const handle = hPlayThread;
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(zkAVIPlay_Play(1), 0u);
    expect_report(381, VADIRU_ERR_PLAYING);
    EXPECT_EQ(hPlayThread, handle);
    EXPECT_NE(bThreadAlive.load(), 0u);
    bInPlay = 0;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    clear_events();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    // Each event comes on a thread of its own: the start may come last.
    EXPECT_TRUE(wait_event(PLAYEV_STARTED));
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
}

// A host thread reads the cache information over and over while the thread
// Stop gave up on frees the caches: the record is handed out only while
// what it points at stays (the sanitizer builds see a read of freed memory).
TEST_F(PlaybackThread, CacheInfoIsNotHandedOutWhileAnAbandonedThreadFreesIt)
{
    set_timeout(timeout::play_thread_end, short_bound_ms);
    play_big();
    stall_next_read();
    std::atomic<bool> done{false};
    std::atomic<uint32_t> read_frames{0};
    std::thread reader([&] {
        while (!done) {
            const CacheInfo* info = nullptr;
            if (zkAVIPlay_GetCacheInfo(1, &info) == 1)
                read_frames += info->pFileFrames[0].dwFrames;
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (read_frames.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(read_frames.load(), 0u) << "the record was never read while the list played";
    EXPECT_EQ(zkAVIPlay_Stop(1), 0u);
    release_reads();
    EXPECT_TRUE(wait_thread_gone());
    done = true;
    reader.join();
    EXPECT_EQ(zkAVIPlay_Unprepare(1), 1u) << ErrorSnapshot().dwLocation;
}

// The host unloads the library while a thread Stop gave up on is still
// inside its read: detach leaves it the caches, the one-time ones too, and
// frees them once the thread has ended (the sanitizer build sees a write
// into freed memory when the read returns).
struct detach_case {
    const char* name;
    const char* ini;
};

class DetachUnderAThread : public PlaybackThread, public ::testing::WithParamInterface<detach_case> {
protected:
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini", std::string("[vaDiru]\n") + GetParam().ini);
    }
    // The harness resets the board after attach: the one-time registrations
    // are made again on the board as it now is.
    void SetUp() override
    {
        PlaybackThread::SetUp();
        AllocateOnceDetach();
        ASSERT_EQ(AllocateOnceAttach(), 1u);
    }
};

TEST_P(DetachUnderAThread, LeavesTheThreadWhatItUses)
{
    set_timeout(timeout::play_thread_end, short_bound_ms);
    play_big();
    stall_next_read();
    EXPECT_EQ(zkAVIPlay_Stop(1), 0u);
    const uint32_t blocks = MemBlocksHeld();
    vadiru_process_detach();
    EXPECT_EQ(MemBlocksHeld(), blocks);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 0) << "refused after the detach";
    release_reads();
    ASSERT_TRUE(wait_thread_gone());
    vadiru_process_detach();
    kdxsim_held held{};
    kdxsim_get_held(&held);
    EXPECT_EQ(held.decoder_registrations, 0u) << "given back once the thread has ended";
    vadiru_process_attach(nullptr);
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
}

const detach_case detach_cases[] = {
    {"Defaults", ""},
    {"AllocateOnce", "AllocateOnce=1\n"},
};

INSTANTIATE_TEST_SUITE_P(Settings, DetachUnderAThread, ::testing::ValuesIn(detach_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Every host call that needs the thread wakes it from its wait between
// passes: with the test's clock standing, a wait that only its timeout ends
// would hold the call up for good.
class WakingCall : public PlaybackThread, public ::testing::WithParamInterface<ending_call> {
protected:
    void TearDown() override
    {
        plat::hooks::remove_clock();
        PlaybackThread::TearDown();
    }
    // The thread inside a wait that only the test's clock could end: once
    // the clock has moved past every wait begun on the real one, any wait
    // there is is one on the test's clock.
    static void wait_for_the_thread_to_wait()
    {
        plat::hooks::advance_clock(1000);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (plat::hooks::clock_waiters() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(plat::hooks::clock_waiters(), 0u) << "the thread never waited";
    }
    // The call's event comes while the clock stands: the thread noticed the
    // call at once. What the call waits for after that on its own (the
    // still a positioning shows) may then take its time on the clock.
    static uint32_t call_with_the_clock_standing(uint32_t (*call)(), uint32_t event)
    {
        auto done = std::async(std::launch::async, call);
        EXPECT_TRUE(wait_event(event)) << "the call waited for the thread's timeout";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < until)
            plat::hooks::advance_clock(10);
        return done.get();
    }
};

TEST_P(WakingCall, EndsTheThreadsWaitAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(play_long());
    plat::hooks::install_clock(plat::tick_count());
    wait_for_the_thread_to_wait();
    EXPECT_EQ(call_with_the_clock_standing(GetParam().call, GetParam().ending), 1u) << ErrorSnapshot().dwLocation;
    if (GetParam().ending == PLAYEV_PAUSED) {
        EXPECT_EQ(zkAVIPlay_Play(1), 1u);
        EXPECT_TRUE(wait_event(PLAYEV_RESUMED));
        wait_for_the_thread_to_wait();
        EXPECT_EQ(call_with_the_clock_standing(+[] { return zkAVIPlay_Stop(1); }, PLAYEV_STOPPED), 1u);
    }
    EXPECT_TRUE(wait_thread_gone());
}

INSTANTIATE_TEST_SUITE_P(Calls, WakingCall, ::testing::ValuesIn(ending_calls),
                         [](const auto& test) { return std::string(test.param.name); });
INSTANTIATE_TEST_SUITE_P(Pause, WakingCall,
                         ::testing::Values(ending_call{"Pause", [] { return zkAVIPlay_Pause(1); }, PLAYEV_PAUSED}),
                         [](const auto& test) { return std::string(test.param.name); });

// The host may ask StillPlaying from any thread, ungated, while Prepare
// clears and sets the entries' busy flags (the sanitizer build sees a race).
TEST_F(PlaybackThread, StillPlayingAnswersWhilePrepareRuns)
{
    ASSERT_TRUE(add({{small_clip("a", 10, 0)}, {small_clip("b", 10, 100)}}));
    std::atomic<bool> done{false};
    std::thread asker([&] {
        while (!done)
            zkAVIPlay_StillPlaying();
    });
    const bool prepared = prepare();
    done = true;
    asker.join();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(zkAVIPlay_StillPlaying(), 1u);
}

} // namespace
} // namespace engine_test
