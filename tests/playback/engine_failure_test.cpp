// Failures during playback end it with the error event, after everything
// has been released and the list emptied.
#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"
#include "frame/errors.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "platform/hooks.h"
#include "playback/engine_state.h"
#include "frame/timeouts.h"

#include <algorithm>

namespace engine_test {
namespace {

struct failure_case {
    const char* name;
    const char* sim_name;
    const char* sim_value;
    uint32_t location; // the report that tells the host why; 0: none of its own
};

void PrintTo(const failure_case& c, std::ostream* out)
{
    *out << c.name;
}

const failure_case failure_cases[] = {
    // The cue takes the still frame and 33 frames; the 41st is queued while playing.
    {"DecoderAddBuffer", "KDXSIM_FAIL", "kdx_Decoder_AddBuffer:41", 173},
    // The cue queues at most 33 buffers of sound; the 41st goes while playing.
    {"AudioAddBuffer", "KDXSIM_FAIL", "kdx_AudioPlay_AddBuffer:41", 175},
    {"StalledDecoder", "KDXSIM_STALL_AFTER", "50", 0},
};

class PlaybackFailure : public EngineTest, public ::testing::WithParamInterface<failure_case> {
protected:
    void TearDown() override
    {
        set_timeout(timeout::play_watchdog, 5000);
        set_timeout(timeout::play_thread_end, 2000);
        plat::hooks::clear_failures();
        EngineTest::TearDown();
    }
    void expect_released() const
    {
        EXPECT_EQ(dwResourceState.load(), 0u);
        EXPECT_EQ(dwFileCount, 0u);
        EXPECT_EQ(bPrepared, 0u);
        kdxsim_held held{};
        kdxsim_get_held(&held);
        EXPECT_EQ(held.decoder_open, 0u);
        EXPECT_EQ(held.decoder_registrations, 0u);
        EXPECT_EQ(held.audio_out_open, 0u);
    }
    void play_into_error()
    {
        ASSERT_TRUE(prepare());
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        ASSERT_TRUE(wait_event(PLAYEV_ERROR));
        ASSERT_TRUE(wait_thread_gone());
        const auto seen = events();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), PLAYEV_LISTEND), 0);
    }
};

TEST_P(PlaybackFailure, EndsWithTheErrorEventAndReleasesEverything)
{
    set_timeout(timeout::play_watchdog, 300);
    ASSERT_TRUE(add({{small_clip("a", 60, 0)}, {small_clip("b", 60, 100)}}));
    sim(GetParam().sim_name, GetParam().sim_value);
    play_into_error();
    expect_released();
    if (GetParam().location != 0) {
        EXPECT_EQ(ErrorSnapshot().dwLocation, GetParam().location);
    }
    // The host may answer the event at once: nothing is left to release twice.
    EXPECT_EQ(zkAVIPlay_Unprepare(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 129u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaybackFailure, ::testing::ValuesIn(failure_cases),
                         [](const auto& test) { return std::string(test.param.name); });

class PlaybackError : public PlaybackFailure {};

// A clip larger than the AVI cache, so that the reader reads while it plays.
TEST_F(PlaybackError, AReadErrorInTheMiddleOfAClipEndsPlayback)
{
    clip big{small_clip("big", 700, 0)};
    ASSERT_TRUE(add({big}));
    ASSERT_TRUE(prepare());
    plat::hooks::inject_failure(plat::hooks::op::file_read, 3, true, 5);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_ERROR));
    ASSERT_TRUE(wait_thread_gone());
    expect_released();
    EXPECT_EQ(ErrorSnapshot().dwLocation, 315u);
    EXPECT_EQ(ErrorSnapshot().dwError, uint32_t(VADIRU_ERR_FILE_READ));
}

// Pause could not stop the streams: the thread stays parked, the state does
// not become paused, and Stop lets the thread end by itself.
TEST_F(PlaybackError, AfterAPauseThatCouldNotStopTheStreamsStopEndsTheThread)
{
    sim("KDXSIM_SPEED", "realtime");
    ASSERT_TRUE(add({{small_clip("a", 250, 0)}}));
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    sim("KDXSIM_FAIL", "kdx_Decoder_StreamStop:1+,kdx_Decoder_StreamStart:1+,kdx_AudioPlay_Start:1+");
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u);
    EXPECT_EQ(bPaused.load(), 0u);
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u) << ErrorSnapshot().dwLocation;
    EXPECT_EQ(bThreadAlive.load(), 0u);
    EXPECT_TRUE(wait_event(PLAYEV_ERROR));
    expect_released();
}

TEST_F(PlaybackError, APlaybackThreadThatCannotBeCreatedFailsPlayWithAReport)
{
    ASSERT_TRUE(add({{small_clip("a", 10, 0)}}));
    ASSERT_TRUE(prepare());
    plat::hooks::inject_failure(plat::hooks::op::thread_create, 1, false, 8);
    EXPECT_EQ(zkAVIPlay_Play(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 346u);
    EXPECT_EQ(ErrorSnapshot().dwError, uint32_t(VADIRU_ERR_SYSTEM));
    EXPECT_EQ(bRunning.load(), 0u);
    // The list is still cued: the next Play plays it.
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
}

// A restart whose cue fails releases everything: the list is no longer
// prepared, and a second Play is refused instead of using freed buffers.
TEST_F(PlaybackError, AFailedRestartLeavesTheListUnprepared)
{
    ASSERT_TRUE(add({{small_clip("a", 10, 0)}}));
    play_to_end();
    sim("KDXSIM_FAIL", "kdx_Decoder_StreamStart:1+");
    EXPECT_EQ(zkAVIPlay_Play(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 104u);
    EXPECT_EQ(bPrepared, 0u);
    EXPECT_EQ(dwResourceState.load() & ~uint32_t(res_video_index | res_audio_index), 0u);
    EXPECT_EQ(zkAVIPlay_Play(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 132u);
}

} // namespace
} // namespace engine_test
