// `vadiru play --seek` and `--keys` run as a user runs them; the trace tells
// where playback began.
#include "playback/position_harness.h"
#include "support/programs.h"

#include <cstdio>
#include <fstream>

namespace engine_test {
namespace {

#ifdef VADIRU_EXE
// The command's exit code and what it printed on either stream.
int run_vadiru(const std::string& args, std::string* output)
{
    const vadiru_test::run_result r = vadiru_test::run_command(std::string("'") + VADIRU_EXE + "' " + args);
    *output = r.out + r.err;
    return r.code;
}

class PlaySeek : public PositionTest {
protected:
    std::string play(const std::string& options, int expected_code)
    {
        EXPECT_TRUE(clipmaker::write_clip(clips_[0].recipe, nullptr));
        EXPECT_TRUE(clipmaker::write_clip(clips_[1].recipe, nullptr));
        std::string out;
        EXPECT_EQ(run_vadiru("play --speed max --trace '" + trace_dir_ + "' " + options + " '" + clips_[0].recipe.path +
                                 "' '" + clips_[1].recipe.path + "'",
                             &out),
                  expected_code)
            << out;
        return out;
    }
    void SetUp() override
    {
        PositionTest::SetUp();
        // The clips are added here only to know their frames.
        ASSERT_TRUE(add({interleaved("a", 20, 0), interleaved("b", 15, 100)}));
        ASSERT_TRUE(prepare());
        expected_ = expected_frames();
        ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
        std::remove((trace_dir_ + "/frames.txt").c_str());
    }
    std::vector<std::string> played() const
    {
        // After the cue's still and the positioning's still.
        const auto lines = trace_lines("frames.txt");
        size_t starts = 0, from = lines.size();
        for (size_t i = lines.size(); i-- > 0;) {
            if (lines[i] == "START" && ++starts == 1) {
                from = i;
                break;
            }
        }
        std::vector<std::string> frames;
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].starts_with("F "))
                frames.push_back(lines[i].substr(2));
        }
        return frames;
    }
    std::vector<std::string> expected_;
};

struct seek_case {
    const char* name;
    const char* seek;
    uint32_t first;
};

const seek_case seek_cases[] = {
    {"Frames", "--seek 23", 23},
    {"Milliseconds", "--seek 1000ms", 25},
    {"WithKeysWithoutATerminal", "--keys --seek 7", 7},
};

class PlaySeekCases : public PlaySeek, public ::testing::WithParamInterface<seek_case> {};

TEST_P(PlaySeekCases, PlaysFromThePosition)
{
    const std::string out = play(GetParam().seek, 0);
    EXPECT_NE(out.find("event 8: resumed"), std::string::npos) << out;
    EXPECT_NE(out.find("event 32: list end"), std::string::npos) << out;
    const std::vector<std::string> rest(expected_.begin() + GetParam().first, expected_.end());
    EXPECT_EQ(played(), rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaySeekCases, ::testing::ValuesIn(seek_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlaySeek, APositionPastTheEndIsRefusedWithItsError)
{
    const std::string out = play("--seek 35", 1);
    EXPECT_NE(out.find("--seek: location 152, error 402"), std::string::npos) << out;
}

TEST_F(PlaySeek, ABadValueIsNamed)
{
    const std::string out = play("--seek soon", 1);
    EXPECT_NE(out.find("--seek needs a frame number N or a time Nms"), std::string::npos) << out;
}
#endif

} // namespace
} // namespace engine_test
