// A still larger than the buffer it is read into is refused with its size,
// and the position stays in force; one that fits is shown.
#include "playback/position_harness.h"

#include "fixtures/avi_fixture.h"
#include "frame/errors.h"

namespace engine_test {
namespace {

class PositionBuffer : public PositionTest {
protected:
    // Frame i holds frame_bytes + 4 (i mod 8) bytes.
    void add_big_frames(uint32_t frame_bytes)
    {
        fixtures::avi_plan plan;
        plan.frames = 6;
        plan.frame_bytes = frame_bytes;
        plan.audio = false;
        const std::string path = vadiru_test::scratch_dir("clips") + "/big.avi";
        fixtures::write_file(path, fixtures::build_avi(plan));
        ASSERT_EQ(zkAVIPlay_AddFile(1, path.c_str(), 0), 1u) << ErrorSnapshot().dwLocation;
        ASSERT_TRUE(prepare());
    }
};

class WithScrubbingBuffer : public PositionBuffer {
    void before_attach() override { vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nNoScrubbingBuffer=0\n"); }
};

class WithoutScrubbingBuffer : public PositionBuffer {
    void before_attach() override { vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nNoScrubbingBuffer=1\n"); }
};

TEST_F(WithScrubbingBuffer, AFrameOfTheBuffersSizeIsShownOneByteMoreIsRefused)
{
    add_big_frames(256000);
    size_t before = frame_mark();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 0), 1u);
    EXPECT_NE(still_since(before), "");
    EXPECT_NE(still_since(before).find(" 256000"), std::string::npos);

    before = frame_mark();
    std::string file;
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 1), 1u);
    const ErrorInfoEx report = ErrorSnapshot();
    EXPECT_EQ(report.dwLocation, 158u);
    EXPECT_EQ(report.dwError, uint32_t(VADIRU_ERR_FRAME_TOO_LARGE));
    EXPECT_NE(std::string(szErrorText).find("256004 bytes"), std::string::npos) << szErrorText;
    EXPECT_NE(std::string(szErrorText).find("256000"), std::string::npos) << szErrorText;
    EXPECT_EQ(frame_mark(), before); // nothing reached the board
    EXPECT_EQ(position(), 1u);

    // Play goes through the AVI cache, which holds such frames.
    const size_t frames_at = frame_mark();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(played_since(frames_at).size(), 5u);
}

TEST_F(WithoutScrubbingBuffer, AFrameLargerThanTheScrubbingBufferGoesThroughTheAviCache)
{
    add_big_frames(300000);
    const size_t before = frame_mark();
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 3), 1u);
    EXPECT_NE(still_since(before).find(" 300012"), std::string::npos) << still_since(before);
}

} // namespace
} // namespace engine_test
