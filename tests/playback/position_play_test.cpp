// SetPosition shows the frame at the list position as a still, and the next
// Play continues from there with picture and sound in step, read back from
// the board's trace.
#include "playback/position_harness.h"

#include "board/sim/kdxsim.h"
#include "frame/errors.h"
#include "media/index_window.h"
#include "playback/engine_state.h"

namespace engine_test {
namespace {

struct position_case {
    const char* name;
    std::vector<clip> (*make)();
    uint32_t unit;
    uint32_t value;
    uint32_t list_frame; // the list position the value names
};

std::vector<clip> three()
{
    return {interleaved("a", 20, 0), interleaved("b", 25, 100), interleaved("c", 7, 200)};
}

std::vector<clip> ntsc(uint32_t rate)
{
    return {at_rate(interleaved("a", 30, 0), clipmaker::micro_sec_per_frame_29_97, rate),
            at_rate(interleaved("b", 12, 100), clipmaker::micro_sec_per_frame_29_97, rate)};
}

const position_case position_cases[] = {
    {"InTheFirstClip", three, POS_UNIT_FRAMES, 7, 7},
    {"LastFrameOfAClip", three, POS_UNIT_FRAMES, 19, 19},
    {"FirstFrameOfTheNextClip", three, POS_UNIT_FRAMES, 20, 20},
    {"InsideInterleavedSound", three, POS_UNIT_FRAMES, 33, 33},
    {"LastFrameOfTheList", three, POS_UNIT_FRAMES, 51, 51},
    {"Milliseconds", three, POS_UNIT_MSEC, 1000, 25},
    {"MillisecondsDropTheFraction", three, POS_UNIT_MSEC, 1039, 25},
    {"InsideAWavClip",
     [] { return std::vector<clip>{interleaved("a", 12, 0), with_wav("b", 15, 100), interleaved("c", 9, 200)}; },
     POS_UNIT_FRAMES, 18, 18},
    // The WAV feed starts at the chosen clip's own file, not the first one's.
    {"InsideTheSecondWavClip", [] { return std::vector<clip>{with_wav("a", 10, 0), with_wav("b", 14, 100)}; },
     POS_UNIT_FRAMES, 15, 15},
    {"InsideAFrameRange", [] { return std::vector<clip>{ranged("a", 40, 0, 5, 20), ranged("b", 30, 100, 3, 12)}; },
     POS_UNIT_FRAMES, 8, 8},
    {"IntoTheSecondFrameRange", [] { return std::vector<clip>{ranged("a", 40, 0, 5, 20), ranged("b", 30, 100, 3, 12)}; },
     POS_UNIT_FRAMES, 20, 20},
    {"Ntsc44100", [] { return ntsc(44100); }, POS_UNIT_FRAMES, 13, 13},
    {"Ntsc48000", [] { return ntsc(48000); }, POS_UNIT_FRAMES, 17, 17},
    {"Ntsc48000IntoTheSecondClip", [] { return ntsc(48000); }, POS_UNIT_FRAMES, 35, 35},
    // 1000 ms of 33367 us frames: 29.97 frames, so frame 29.
    {"NtscMilliseconds", [] { return ntsc(44100); }, POS_UNIT_MSEC, 1000, 29},
};

void PrintTo(const position_case& c, std::ostream* out)
{
    *out << c.name;
}

// With the scrubbing buffer, or (NoScrubbingBuffer) through the AVI cache.
class PositionPlay : public PositionTest, public ::testing::WithParamInterface<std::tuple<position_case, bool>> {
protected:
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini",
                                        std::get<1>(GetParam()) ? "[vaDiru]\nNoScrubbingBuffer=0\n" : "[vaDiru]\nNoScrubbingBuffer=1\n");
    }
};

TEST_P(PositionPlay, ShowsTheStillThenPlaysFromThereToTheEnd)
{
    const position_case& c = std::get<0>(GetParam());
    ASSERT_TRUE(add(c.make()));
    ASSERT_TRUE(prepare());
    const auto untrimmed = audio_items();
    const auto expected = frames_from(c.list_frame);
    ASSERT_FALSE(expected.empty());

    // Of what the cue queued at Prepare, nothing goes on air: only the still.
    const size_t before = frame_mark();
    const size_t audio_before = audio_mark();
    ASSERT_EQ(set_position(c.unit, c.value), 1u) << ErrorSnapshot().dwLocation;
    EXPECT_EQ(still_since(before), expected.front());
    EXPECT_EQ(shown_since(before), std::vector<std::string>{expected.front()});
    EXPECT_EQ(audio_mark(), audio_before);
    EXPECT_EQ(position(), c.list_frame);

    const size_t frames_at = frame_mark();
    const size_t audio_at = audio_mark();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(played_since(frames_at), expected);
    const auto sound = audio_since(audio_at);
    const auto expected_sound = audio_from(c.list_frame);
    EXPECT_EQ(sound.size(), expected_sound.size());
    EXPECT_TRUE(sound == expected_sound);
    // The trimmed item went back when the playback ended.
    EXPECT_EQ(AudioTrim.dwEntry, INDEX_NONE);
    EXPECT_TRUE(audio_items() == untrimmed);
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionPlay, ::testing::Combine(::testing::ValuesIn(position_cases), ::testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "_Scrub" : "_AviCache");
                         });

// Play trims the chosen frame's audio item; the next SetPosition puts it
// back before it looks for the new place.
TEST_F(PositionTest, ASecondPositioningPutsTheTrimmedItemBack)
{
    ASSERT_TRUE(add(three()));
    ASSERT_TRUE(prepare());
    const auto untrimmed = audio_items();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 30), 1u);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 3), 1u);
    EXPECT_TRUE(audio_items() == untrimmed);
    const size_t frames_at = frame_mark();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(played_since(frames_at), frames_from(3));
    EXPECT_TRUE(audio_items() == untrimmed);
}

// The status names the new place at once, before any Play.
TEST_F(PositionTest, TheStatusNamesTheNewPlace)
{
    ASSERT_TRUE(add(three()));
    ASSERT_TRUE(prepare());
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 40), 1u);
    PlayStatus s{};
    ASSERT_EQ(zkAVIPlay_GetStatus(1, &s), 1u);
    EXPECT_EQ(s.dwClip, 1u);
    EXPECT_EQ(s.dwClipFrames, 20u);
    EXPECT_EQ(s.dwPlayedFrames, 40u);
    EXPECT_EQ(dwResourceState.load() & res_stream, 0u);
}

} // namespace
} // namespace engine_test
