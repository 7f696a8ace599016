// Properties, position, status and cache information: refusals and values.
#include "frame/errors.h"
#include "frame/state.h"
#include "playback/engine_state.h"
#include "playback/playback_test.h"

#include <atomic>
#include <thread>

namespace {

using playback_test::PlaybackTest;

class Queries : public PlaybackTest {};

TEST_F(Queries, PropertiesNeedTheirSizeAndComeBackAsSet)
{
    PlayProperties props{};
    EXPECT_EQ(zkAVIPlay_GetPlayProperties(1, &props), 0u);
    EXPECT_EQ(last_report(), std::make_pair(299u, 405u));
    EXPECT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 0u);
    EXPECT_EQ(last_report(), std::make_pair(301u, 405u));
    EXPECT_EQ(zkAVIPlay_GetPlayProperties(1, nullptr), 0u);
    EXPECT_EQ(last_report(), std::make_pair(298u, 404u));
    EXPECT_EQ(zkAVIPlay_SetPlayProperties(1, nullptr), 0u);
    EXPECT_EQ(last_report(), std::make_pair(300u, 404u));

    const PlayProperties set{sizeof(PlayProperties), 5, 123, 456, &props, nullptr, 9};
    ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &set), 1u);
    PlayProperties got{};
    got.dwSize = sizeof(PlayProperties);
    ASSERT_EQ(zkAVIPlay_GetPlayProperties(1, &got), 1u);
    EXPECT_EQ(got.dwSize, sizeof(PlayProperties));
    EXPECT_EQ(got.dwReserved, 0u);
    EXPECT_EQ(got.dwCacheSize, 123u);
    EXPECT_EQ(got.dwBlockSize, 456u);
    EXPECT_EQ(got.hWnd, &props);
    EXPECT_EQ(got.dwProgressUser, 9u);
}

struct position_case {
    const char* name;
    uint32_t frames, frame_time, unit, value;
};

class Position : public PlaybackTest, public ::testing::WithParamInterface<position_case> {};

TEST_P(Position, ConvertsFramesToTheAskedUnit)
{
    dwListPos = GetParam().frames;
    dwFrameTime = GetParam().frame_time;
    PlayPos pos{7, GetParam().unit, 0};
    ASSERT_EQ(zkAVIPlay_GetPosition(1, &pos), 1u);
    EXPECT_EQ(pos.dwValue, GetParam().value);
    EXPECT_EQ(pos.dwReserved, 7u);
    EXPECT_EQ(pos.dwUnit, GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(Cases, Position,
                         ::testing::Values(position_case{"Pal250Frames", 250, 40000, POS_UNIT_MSEC, 10000},
                                           position_case{"Ntsc30Frames", 30, 33367, POS_UNIT_MSEC, 1001},
                                           position_case{"FramesAsFrames", 30, 33367, POS_UNIT_FRAMES, 30},
                                           position_case{"ProductPast32Bits", 100000000u, 40000, POS_UNIT_MSEC, 4000000000u}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Queries, PositionRefusesAnUnknownUnitWithoutHoldingTheGate)
{
    PlayPos pos{0, 2, 55};
    EXPECT_EQ(zkAVIPlay_GetPosition(1, &pos), 0u);
    EXPECT_EQ(last_report(), std::make_pair(140u, 400u));
    EXPECT_EQ(pos.dwValue, 55u);
    std::atomic<uint32_t> other{2};
    std::thread([&] {
        PlayPos p{0, POS_UNIT_FRAMES, 0};
        other = zkAVIPlay_GetPosition(1, &p);
    }).join();
    EXPECT_EQ(other.load(), 1u);
    EXPECT_EQ(zkAVIPlay_GetPosition(1, nullptr), 0u);
    EXPECT_EQ(last_report(), std::make_pair(302u, 404u));
}

TEST_F(Queries, StatusCarriesTheLastError)
{
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    PlayStatus status{};
    ASSERT_EQ(zkAVIPlay_GetStatus(1, &status), 1u);
    EXPECT_EQ(status.dwErrorCode, 2u);
    EXPECT_EQ(zkAVIPlay_GetStatus(1, nullptr), 0u);
    EXPECT_EQ(last_report(), std::make_pair(306u, 404u));
}

TEST_F(Queries, CacheInfoNeedsAPreparedList)
{
    const CacheInfo* info = nullptr;
    EXPECT_EQ(zkAVIPlay_GetCacheInfo(1, &info), 0u);
    EXPECT_EQ(last_report(), std::make_pair(150u, 304u));
    fixtures::avi_plan plan;
    plan.frames = 5;
    add_clip(plan);
    plan.frames = 7;
    add_clip(plan);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    ASSERT_EQ(zkAVIPlay_GetCacheInfo(1, &info), 1u);
    EXPECT_EQ(info->dwKind, 2u);
    EXPECT_EQ(info->dwFiles, 2u);
    EXPECT_EQ(info->dwTotalFrames, 12u);
    EXPECT_EQ(info->pFileFrames[1].dwFrames, 7u);
    EXPECT_EQ(info->pFileFrames[1].dwLast, 6u);
    EXPECT_NE(info->pScrubBuffer, nullptr);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    ASSERT_EQ(zkAVIPlay_Close(1), 1u);
    EXPECT_EQ(zkAVIPlay_GetCacheInfo(1, &info), 0u);
    EXPECT_EQ(last_report(), std::make_pair(149u, 302u));
}

TEST_F(Queries, RefuseWhenNotInitialised)
{
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    PlayPos pos{0, POS_UNIT_FRAMES, 0};
    EXPECT_EQ(zkAVIPlay_GetPosition(1, &pos), 0u);
    EXPECT_EQ(last_report(), std::make_pair(139u, 300u));
    PlayStatus status{};
    EXPECT_EQ(zkAVIPlay_GetStatus(1, &status), 0u);
    EXPECT_EQ(last_report(), std::make_pair(144u, 300u));
    const CacheInfo* info = nullptr;
    EXPECT_EQ(zkAVIPlay_GetCacheInfo(1, &info), 0u);
    EXPECT_EQ(last_report(), std::make_pair(148u, 300u));
    // The properties need no Init.
    PlayProperties props{};
    props.dwSize = sizeof props;
    EXPECT_EQ(zkAVIPlay_GetPlayProperties(1, &props), 1u);
}

} // namespace
