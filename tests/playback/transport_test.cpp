// Play, Pause, Stop and StillPlaying: the events around them, the position
// they leave, and a list that plays again after a stop or its end.
#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"
#include "frame/errors.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"

#include <algorithm>

namespace engine_test {
namespace {

class Transport : public EngineTest {
protected:
    void add_three()
    {
        ASSERT_TRUE(add({{small_clip("a", 10, 0)}, {small_clip("b", 12, 100)}, {small_clip("c", 8, 200)}}));
    }
    // A clip of several seconds at real-time speed, so that Stop and Pause
    // find it playing.
    void add_long(bool wav = false)
    {
        sim("KDXSIM_SPEED", "realtime");
        clip c{small_clip("long", 250, 0)};
        if (wav)
            c.recipe.wav_path = vadiru_test::scratch_dir("clips") + "/long.wav";
        ASSERT_TRUE(add({c}));
    }
    static uint32_t count(uint32_t code)
    {
        const auto seen = events();
        return static_cast<uint32_t>(std::count(seen.begin(), seen.end(), code));
    }
    static uint64_t audio_bytes_played()
    {
        kdxsim_counters c{};
        kdxsim_get_counters(&c);
        return c.audio_bytes_played;
    }
    static uint32_t position()
    {
        PlayPos pos{0, 1, 99};
        EXPECT_EQ(zkAVIPlay_GetPosition(1, &pos), 1u);
        return pos.dwValue;
    }
};

TEST_F(Transport, AListPlayedToItsEndRaisesStartedClipDoneForEachClipAndListEnd)
{
    add_three();
    ASSERT_TRUE(prepare());
    EXPECT_EQ(zkAVIPlay_StillPlaying(), 1u);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_event(PLAYEV_CLIPDONE, 3));
    // Each event comes on a thread of its own: the start may come last.
    ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(count(PLAYEV_STARTED), 1u);
    EXPECT_EQ(count(PLAYEV_CLIPDONE), 3u);
    EXPECT_EQ(zkAVIPlay_StillPlaying(), 0u);
    EXPECT_EQ(position(), 0u);
    EXPECT_EQ(playStatus.dwClip.load(), 0u);
    EXPECT_EQ(playStatus.dwPlayedFrames.load(), 30u);
}

TEST_F(Transport, PlayAfterTheEndStartsAgainFromTheFirstFrame)
{
    add_three();
    play_to_end();
    const auto once = expected_frames();
    clear_events();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(count(PLAYEV_STARTED), 1u);
    // The trace: the still and the first run, then the second cue and run.
    const auto lines = trace_lines("frames.txt");
    std::vector<std::string> last_run;
    for (auto it = lines.rbegin(); it != lines.rend() && *it != "START"; ++it) {
        if (it->starts_with("F "))
            last_run.insert(last_run.begin(), it->substr(2));
    }
    EXPECT_EQ(last_run, once);
}

TEST_F(Transport, PlayWhilePlayingIsRefused)
{
    add_long();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    EXPECT_EQ(zkAVIPlay_Play(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 133u);
    EXPECT_EQ(ErrorSnapshot().dwError, uint32_t(VADIRU_ERR_PLAYING));
}

TEST_F(Transport, PauseAndPlayRaisePausedAndResumedAndGoOn)
{
    add_long();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_PAUSED));
    EXPECT_EQ(zkAVIPlay_Pause(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 138u);
    const uint32_t paused_at = position();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_RESUMED));
    EXPECT_GE(position(), paused_at);
}

TEST_F(Transport, StopFromPauseRaisesStoppedAndGoesBackToTheStart)
{
    add_long();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u);
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_STOPPED));
    EXPECT_EQ(bThreadAlive.load(), 0u);
    EXPECT_EQ(position(), 0u);
    EXPECT_EQ(zkAVIPlay_StillPlaying(), 1u);
    EXPECT_EQ(zkAVIPlay_Stop(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 135u);
    EXPECT_EQ(count(PLAYEV_LISTEND), 0u);
}

// The thread takes the decoder down before Stop's drain starts it again:
// the two never address the decoder at once.
TEST_F(Transport, StopDrainsTheDecoderOnlyAfterTheThreadHasEnded)
{
    add_long();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    const auto calls = trace_lines("calls.log");
    auto last = [&](const char* name) {
        for (size_t i = calls.size(); i-- > 0;) {
            if (calls[i].starts_with(name))
                return i;
        }
        return calls.size();
    };
    const size_t fini = last("kdx_Decoder_Fini");
    const size_t drain_init = last("kdx_Decoder_Init");
    ASSERT_LT(fini, calls.size());
    ASSERT_LT(drain_init, calls.size());
    EXPECT_LT(fini, drain_init);
    EXPECT_LT(last("kdx_AudioPlay_Reset"), calls.size());
}

// The restart after Stop reads the WAV file again from the play position:
// what plays is the clip's sound once, not a stale cache first.
TEST_F(Transport, PlayAfterStopPlaysTheListOnceMoreWithItsOwnSound)
{
    add_long(true);
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STOPPED));
    sim("KDXSIM_SPEED", "max");
    const uint64_t before = audio_bytes_played();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(audio_bytes_played() - before, expected_audio().size());
    const auto played = played_audio();
    const auto expected = expected_audio();
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.end() - static_cast<ptrdiff_t>(expected.size())));
}

TEST_F(Transport, UnprepareStopsARunningPlayback)
{
    add_long();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STOPPED));
    EXPECT_EQ(bThreadAlive.load(), 0u);
    EXPECT_EQ(dwResourceState.load(), 0u);
    EXPECT_EQ(dwFileCount, 0u);
}

} // namespace
} // namespace engine_test
