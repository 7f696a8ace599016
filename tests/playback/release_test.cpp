// The release routines: what they give back and in which order.
#include "board/kdx.h"
#include "board/ovl.h"
#include "frame/errors.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/playback_test.h"
#include "playback/release.h"

#include <algorithm>

namespace {

using playback_test::board_held;
using playback_test::PlaybackTest;

class Release : public PlaybackTest {
protected:
    // Index of the first call log line that starts with name, or -1.
    long first_call(const std::string& name, long from = 0) const
    {
        const std::vector<std::string> lines = calls();
        for (long i = from; i < long(lines.size()); ++i) {
            if (lines[i].starts_with(name + " "))
                return i;
        }
        return -1;
    }
};

// As the playback thread leaves it after kdx_Decoder_Init.
void initialise_decoder()
{
    decoder_init_params params{0, 0, 720, 288, {1, 1, 0, 0, 1, 0, 0, 0}};
    ASSERT_NE(kdx_Decoder_Init(hDecoder, &params), 0u);
    ResourceSet(res_decoder_init);
    bDecoderReady = 1;
}

TEST_F(Release, AnInitialisedDecoderIsEndedBeforeItIsClosed)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    initialise_decoder();
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    const long fini = first_call("kdx_Decoder_Fini");
    ASSERT_GE(fini, 0);
    EXPECT_GT(first_call("kdx_Decoder_Close", fini), fini);
    EXPECT_EQ(bDecoderReady.load(), 0u);
    expect_nothing_held();
}

TEST_F(Release, TheTolerantReleaseEndsTheDecoderAndForgetsItIsReady)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    initialise_decoder();
    ReleasePlayback();
    EXPECT_GE(first_call("kdx_Decoder_Fini"), 0);
    EXPECT_EQ(bDecoderReady.load(), 0u);
    expect_nothing_held();
    // Twice does nothing more.
    const size_t lines = calls().size();
    ReleasePlayback();
    EXPECT_EQ(calls().size(), lines);
}

TEST_F(Release, ARunningOverlayIsEnded)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    hOverlay = ovlBegin(2);
    ASSERT_NE(hOverlay, 0);
    ovlStreaming(hOverlay, 1);
    ReleasePlayback();
    EXPECT_EQ(hOverlay, 0);
    EXPECT_GE(first_call("ovlEnd"), 0);
}

TEST_F(Release, CloseReleasesAPreparedList)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    ASSERT_EQ(zkAVIPlay_Close(1), 1u);
    EXPECT_EQ(bPrepared, 0u);
    expect_nothing_held();
}

TEST_F(Release, AFailedOrderlyStepIsFinishedByTheTolerantRelease)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Decoder_Close:1"), 1u);
    EXPECT_EQ(zkAVIPlay_Unprepare(1), 1u);
    const ErrorInfoEx e = ErrorSnapshot();
    EXPECT_EQ(e.dwError, 10001u);
    EXPECT_EQ(bPrepared, 0u);
    EXPECT_EQ(dwFileCount, 0u);
    expect_nothing_held();
}

TEST_F(Release, UnprepareGivesTheHostItsPrioritiesBack)
{
    add_clip();
    const uint32_t before = plat::process_priority_class();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(dwHostPriorityClass, before);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(dwHostPriorityClass + dwHostThreadPriority, 0u);
    EXPECT_EQ(plat::process_priority_class(), before);
}

} // namespace
