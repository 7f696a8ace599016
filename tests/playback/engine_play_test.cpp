// A prepared list plays from end to end without a gap: every frame of every
// clip's range once, in order, and exactly each clip's reconciled sound.
#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"

#include <algorithm>

namespace engine_test {
namespace {

struct gapless_case {
    const char* name;
    std::vector<clip> (*make)();
};

clip sound_seconds(clip c, double seconds)
{
    c.recipe.audio_seconds = seconds;
    return c;
}

const gapless_case gapless_cases[] = {
    {"OneClip", [] { return std::vector<clip>{interleaved("a", 30, 0)}; }},
    {"ThreeInterleaved",
     [] { return std::vector<clip>{interleaved("a", 20, 0), interleaved("b", 25, 100), interleaved("c", 7, 200)}; }},
    {"WavBetweenInterleaved",
     [] { return std::vector<clip>{interleaved("a", 12, 0), with_wav("b", 15, 100), interleaved("c", 9, 200)}; }},
    {"TwoWavInARow", [] { return std::vector<clip>{with_wav("a", 10, 0), with_wav("b", 14, 100)}; }},
    {"FrameRanges",
     [] { return std::vector<clip>{ranged("a", 40, 0, 5, 20), ranged("b", 30, 100, 0, 9), ranged("c", 30, 200, 29, 29)}; }},
    {"OneFrameClips",
     [] { return std::vector<clip>{interleaved("a", 1, 0), interleaved("b", 1, 100), interleaved("c", 1, 200)}; }},
    {"CutByReconciliation",
     [] {
         return std::vector<clip>{sound_seconds(interleaved("a", 25, 0), 0.5), sound_seconds(interleaved("b", 20, 100), 2.0),
                                  sound_seconds(with_wav("c", 25, 200), 0.62)};
     }},
    // The WAV cache cannot hold its whole sound: the first fill still reads the
    // AVI data up to the last block, so that the still frame is there.
    {"WavLongerThanItsCache", [] { return std::vector<clip>{with_wav("a", 250, 0), interleaved("b", 10, 100)}; }},
    // Clips larger than the AVI cache: playback catches up with the reader
    // inside a later clip, where every byte held has been played.
    {"ClipsLargerThanTheCache",
     [] {
         return std::vector<clip>{interleaved("a", 700, 0), interleaved("b", 700, 1000), interleaved("c", 700, 2000)};
     }},
    {"NtscAfterThirty",
     [] {
         clip a = interleaved("a", 15, 0);
         a.recipe.micro_sec_per_frame = clipmaker::micro_sec_per_frame_30;
         clip b = interleaved("b", 15, 100);
         b.recipe.micro_sec_per_frame = clipmaker::micro_sec_per_frame_29_97;
         return std::vector<clip>{a, b};
     }},
};

void PrintTo(const gapless_case& c, std::ostream* out)
{
    *out << c.name;
}

class Gapless : public EngineTest, public ::testing::WithParamInterface<gapless_case> {};

TEST_P(Gapless, TheTraceHoldsEveryFrameAndSoundByteOnceInOrder)
{
    ASSERT_TRUE(add(GetParam().make()));
    play_to_end();
    ASSERT_FALSE(expected_frames().empty());
    EXPECT_EQ(played_frames(), expected_frames());
    const auto played = played_audio();
    const auto expected = expected_audio();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
}

// Without sound in the list (its first clip has none) a WAV file is not read:
// its cache would never drain and the picture would stall.
TEST_F(EngineTest, AWavClipInASilentListPlaysItsPicture)
{
    clip silent{small_clip("a", 12, 0)};
    silent.recipe.audio_rate = 0;
    ASSERT_TRUE(add({silent, with_wav("b", 14, 100)}));
    play_to_end();
    EXPECT_EQ(played_frames(), expected_frames());
    const auto seen = events();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), PLAYEV_ERROR), 0);
}

// A WAV file broken off after 10 frames' sound: only those frames play, with
// the sound the file really holds, and the list ends without an error.
TEST_F(EngineTest, AWavFileCutShortPlaysTheFramesItsSoundCovers)
{
    clip cut = with_wav("a", 50, 0);
    cut.wav_cut = 44 + 10 * 7680;
    ASSERT_TRUE(add({cut, interleaved("b", 8, 100)}));
    play_to_end();
    ASSERT_EQ(plan_.size(), 2u);
    EXPECT_EQ(plan_[0].last_frame, 9u);
    EXPECT_EQ(played_frames(), expected_frames());
    EXPECT_TRUE(played_audio() == expected_audio());
    const auto seen = events();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), PLAYEV_ERROR), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, Gapless, ::testing::ValuesIn(gapless_cases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace engine_test
