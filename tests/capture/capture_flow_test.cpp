// Captures from the simulated encoder, start to end, as a host runs them.
#include "capture_test.h"

namespace capture_test {
namespace {

class CaptureFlow : public CaptureTest {};

TEST_F(CaptureFlow, VideoOnlyFilesOfExactly100Frames)
{
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 100;
    p.dwMaxFramesTotal = 250;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].dwFrames, 100u);
    EXPECT_EQ(files[1].dwFrames, 100u);
    EXPECT_EQ(files[2].dwFrames, 50u);
    EXPECT_TRUE(callbacks.has(CAP_EVENT_LIMIT));
}

} // namespace
} // namespace capture_test
