// Positioning again and again while the list plays, Play in between: the
// list still plays to its end from the last position, and Unprepare leaves
// nothing held.
#include "playback/position_harness.h"

#include "board/sim/kdxsim.h"
#include "frame/errors.h"
#include "frame/state.h"
#include "frame/timeouts.h"
#include "media/play_list.h"
#include "playback/engine_state.h"

#include <random>

namespace engine_test {
namespace {

class PositionRandom : public PositionTest {
protected:
    void TearDown() override
    {
        set_timeout(timeout::play_watchdog, 5000);
        set_timeout(timeout::play_thread_end, 2000);
        PositionTest::TearDown();
    }
};

TEST_F(PositionRandom, TwoHundredPositioningsDuringPlaybackLeaveAPlayableList)
{
    // The board at four times real time, so that the list is still playing
    // when the next positioning comes. The waits are on the real clock: the
    // engine's fixed pauses are cut already, and on a test's clock moved by
    // a thread the bounds would run out at the pace of that thread, not of
    // the board.
    sim("KDXSIM_SPEED", "4");
    set_timeout(timeout::play_watchdog, 30000);
    set_timeout(timeout::play_thread_end, 30000);
    ASSERT_TRUE(add({interleaved("a", 40, 0), with_wav("b", 30, 100), ranged("c", 70, 200, 10, 59)}));
    ASSERT_TRUE(prepare());
    const auto untrimmed = audio_items();
    std::mt19937 random(20261224);
    uint32_t f = 0;
    for (int i = 0; i < 200; ++i) {
        f = random() % dwTotalFrames;
        ASSERT_EQ(set_position(POS_UNIT_FRAMES, f), 1u)
            << "positioning " << i << ": error " << ErrorSnapshot().dwError << " at " << ErrorSnapshot().dwLocation;
        ASSERT_EQ(position(), f);
        ASSERT_EQ(zkAVIPlay_Play(1), 1u) << "play " << i << ": error " << ErrorSnapshot().dwError << " at "
                                         << ErrorSnapshot().dwLocation;
    }
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, f), 1u);
    sim("KDXSIM_SPEED", "max");
    EXPECT_EQ(count(PLAYEV_ERROR), 0u);
    // Most positionings found the list playing.
    EXPECT_GT(count(PLAYEV_REPOSITIONED), 100u) << count(PLAYEV_STARTED) << " " << count(PLAYEV_RESUMED) << " " << count(PLAYEV_LISTEND) << " " << events().size();
    EXPECT_TRUE(audio_items() == untrimmed);
    clear_events();
    const size_t frames_at = frame_mark();
    const size_t audio_at = audio_mark();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(played_since(frames_at), frames_from(f));
    EXPECT_TRUE(audio_since(audio_at) == audio_from(f));

    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(dwResourceState.load(), 0u);
    EXPECT_EQ(dwFileCount, 0u);
    kdxsim_held held{};
    kdxsim_get_held(&held);
    EXPECT_EQ(held.decoder_open, 0u);
    EXPECT_EQ(held.decoder_registrations, 0u);
    EXPECT_EQ(held.audio_out_open, 0u);
    EXPECT_EQ(held.audio_headers_prepared, 0u);
}

} // namespace
} // namespace engine_test
