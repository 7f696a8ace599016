// Long lists, and lists played at the board's real pace: every clip boundary
// crossed without the board running dry.
#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"
#include "playback/engine_state.h"

#include <algorithm>
#include <string>

namespace engine_test {
namespace {

class LongList : public EngineTest {
protected:
    // The board's real pace is kept only by an uninstrumented build.
    static bool instrumented()
    {
#ifdef VADIRU_INSTRUMENTED
        return true;
#else
        return false;
#endif
    }
    std::vector<clip> numbered(uint32_t clips, uint32_t frames)
    {
        std::vector<clip> list;
        for (uint32_t i = 0; i < clips; ++i)
            list.push_back({small_clip("c" + std::to_string(i), frames, i * 10)});
        return list;
    }
    void expect_no_underrun()
    {
        const auto lines = trace_lines("frames.txt");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("UNDERRUN"); }), 0);
        kdxsim_counters c{};
        kdxsim_get_counters(&c);
        EXPECT_EQ(c.video_underruns, 0u);
        EXPECT_EQ(c.audio_underruns, 0u);
        EXPECT_EQ(playStatus.dwDropped.load(), 0u);
    }
    void expect_everything_played()
    {
        EXPECT_EQ(played_frames(), expected_frames());
        EXPECT_TRUE(played_audio() == expected_audio());
    }
};

TEST_F(LongList, NineHundredNinetyNineClipsPlayEveryFrameAndSoundByte)
{
    ASSERT_TRUE(add(numbered(999, 5)));
    play_to_end();
    EXPECT_EQ(played_frames().size(), 999u * 5);
    expect_everything_played();
}

TEST_F(LongList, TwentyShortClipsInRealTimeNeverRunDry)
{
    if (instrumented())
        GTEST_SKIP() << "a sanitizer build does not keep the board's real pace";
    sim("KDXSIM_SPEED", "realtime");
    ASSERT_TRUE(add(numbered(20, 8)));
    play_to_end();
    expect_no_underrun();
    expect_everything_played();
}

TEST_F(LongList, NineHundredNinetyNineClipsAtFourTimesRealTimeNeverRunDry)
{
    if (instrumented())
        GTEST_SKIP() << "a sanitizer build does not keep the board's real pace";
    sim("KDXSIM_SPEED", "4");
    // Two frames a clip: every boundary comes 80 ms of board time after the last.
    ASSERT_TRUE(add(numbered(999, 2)));
    play_to_end(60000); // 20 s of clips
    expect_no_underrun();
    expect_everything_played();
}

} // namespace
} // namespace engine_test
