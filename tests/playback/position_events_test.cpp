// The events around positioning: a running or paused playback stopped for
// positioning says so (64) and resumes (8); a stopped list is positioned
// silently and starts (1).
#include "playback/position_harness.h"

#include "frame/errors.h"
#include "frame/state.h"
#include "playback/engine_state.h"

namespace engine_test {
namespace {

class PositionEvents : public PositionTest {
protected:
    // Several seconds in real time, so that the playback is still running
    // when the test positions it.
    void add_long()
    {
        sim("KDXSIM_SPEED", "realtime");
        ASSERT_TRUE(add({interleaved("long", 250, 0), interleaved("next", 10, 300)}));
        ASSERT_TRUE(prepare());
    }
    void play_started()
    {
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    }
    // Play after positioning, then the events up to the started playback.
    void play_again_expect(uint32_t start_event)
    {
        clear_events();
        ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
        ASSERT_TRUE(wait_event(start_event));
        EXPECT_EQ(count(PLAYEV_STARTED) + count(PLAYEV_RESUMED), 1u);
        ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    }
};

TEST_F(PositionEvents, PositioningARunningPlaybackSends64ThenPlaySends8)
{
    add_long();
    play_started();
    clear_events();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 200), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_REPOSITIONED));
    EXPECT_EQ(events(), std::vector<uint32_t>{PLAYEV_REPOSITIONED});
    EXPECT_EQ(bStopped.load(), 1u);
    EXPECT_EQ(bRunning.load(), 0u);
    EXPECT_EQ(position(), 200u);
    // The overlay stays open through positioning: the still is on it.
    play_again_expect(PLAYEV_RESUMED);
}

TEST_F(PositionEvents, PositioningAPausedPlaybackSends64ThenPlaySends8)
{
    add_long();
    play_started();
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_PAUSED));
    clear_events();
    ASSERT_EQ(set_position(POS_UNIT_MSEC, 4000), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_REPOSITIONED));
    EXPECT_EQ(events(), std::vector<uint32_t>{PLAYEV_REPOSITIONED});
    EXPECT_EQ(bPaused.load(), 0u);
    EXPECT_EQ(position(), 100u);
    play_again_expect(PLAYEV_RESUMED);
}

TEST_F(PositionEvents, PositioningAStoppedListSendsNothingThenPlaySends1)
{
    add_long();
    play_started();
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_STOPPED));
    clear_events();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 120), 1u);
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 30), 1u);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(bRepositioning.load(), 0u);
    play_again_expect(PLAYEV_STARTED);
}

// A list prepared and never played is not simply stopped: it is positioned
// as a running one, and Play then resumes.
TEST_F(PositionEvents, PositioningAFreshlyPreparedListMakesPlaySend8)
{
    add_long();
    clear_events();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 10), 1u);
    EXPECT_TRUE(events().empty());
    play_again_expect(PLAYEV_RESUMED);
}

// Stop after positioning goes back to the start of the list.
TEST_F(PositionEvents, StopAfterPositioningReturnsToTheStart)
{
    add_long();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 30), 1u);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_RESUMED));
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    EXPECT_EQ(position(), 0u);
}

// Positioning a paused playback lets the parked thread end with its streams
// still stopped: nothing it had queued goes on air, even when the still
// cannot be shown (the stream refuses to start).
TEST_F(PositionEvents, PositioningAPausedPlaybackPutsNothingQueuedOnAir)
{
    add_long();
    play_started();
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u);
    sim("KDXSIM_FAIL", "kdx_Decoder_StreamStart:1+,kdx_AudioPlay_Start:1+");
    const size_t before = frame_mark();
    const size_t sound = audio_mark();
    EXPECT_EQ(set_position(POS_UNIT_FRAMES, 100), 1u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 166u);
    EXPECT_TRUE(wait_event(PLAYEV_REPOSITIONED));
    EXPECT_EQ(count(PLAYEV_ERROR), 0u);
    const auto lines = trace_lines("frames.txt");
    EXPECT_EQ(std::count_if(lines.begin() + static_cast<ptrdiff_t>(before), lines.end(),
                            [](const std::string& l) { return l.starts_with("F "); }),
              0);
    EXPECT_EQ(audio_mark(), sound);
}

} // namespace
} // namespace engine_test
