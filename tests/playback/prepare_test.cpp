// zkAVIPlay_Prepare through the exports: refusals, what a preparation holds,
// and that every failure gives all of it back.
#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/memory.h"
#include "frame/errors.h"
#include "frame/settings.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/playback_test.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

namespace {

using playback_test::board_held;
using playback_test::PlaybackTest;

class Prepare : public PlaybackTest {};

TEST_F(Prepare, AnEmptyListIsRefusedAndHoldsNothing)
{
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(71u, 2u));
    EXPECT_EQ(bPrepared, 0u);
    expect_nothing_held();
}

TEST_F(Prepare, IsRefusedUninitialisedAndTwice)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(127u, 303u));
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(126u, 300u));
    expect_nothing_held();
}

TEST_F(Prepare, HoldsTheBoardAndTheCachesUntilUnprepare)
{
    add_clip();
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u) << last_report().first;
    EXPECT_EQ(bPrepared, 1u);
    EXPECT_EQ(dwResourceState.load(), uint32_t(res_cache_registered | res_decoder_init | res_decoder_open | res_audio_begun |
                                               res_audio_open | res_audio_headers | res_video_index |
                                               res_audio_index | res_caches | res_scrub_registered));
    EXPECT_EQ(dwSlotsPrepared.load(), 35u);
    EXPECT_EQ(dwAudioHdrsPrepared.load(), 35u);
    EXPECT_EQ(dwVideoIdxBufs.load(), 2u);
    const kdxsim_held board = board_held();
    EXPECT_EQ(board.decoder_open, 1u);
    EXPECT_EQ(board.decoder_registrations, 37u); // cache, scrubbing buffer, 35 slots
    EXPECT_EQ(board.audio_headers_prepared, 35u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pAviCache) % 4096, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pAudioHdrs[0].pData) % 4096, 0u);

    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(dwFileCount, 0u);
    expect_nothing_held();
    EXPECT_EQ(zkAVIPlay_Unprepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(129u, 304u));
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(71u, 2u));
}

TEST_F(Prepare, ThePropertiesCacheAndBlockSizesApplyAtTheirBounds)
{
    add_clip();
    PlayProperties props{sizeof(PlayProperties), 0, 4194304, 16384, nullptr, nullptr, 0};
    ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(dwAviCacheSize, 4194304u);
    EXPECT_EQ(dwAviBlockSize, 16384u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);

    add_clip();
    props.dwCacheSize = 33554433;
    props.dwBlockSize = 16383;
    ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(dwAviCacheSize, settings.DefaultAVICacheSize);
    EXPECT_EQ(dwAviBlockSize, settings.DefaultAVIBlockSize);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    expect_nothing_held();
}

class Unbuffered : public PlaybackTest {
protected:
    std::string extra_settings() const override { return "UnbufferedRead=1\n"; }
};

TEST_F(Unbuffered, TheBlockSizeIsWholeSectorBlocks)
{
    add_clip();
    PlayProperties props{sizeof(PlayProperties), 0, 0, 20000, nullptr, nullptr, 0};
    ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(dwAviBlockSize, 16384u);
    EXPECT_EQ(playList[0].pb.ring.dwMinFilePos % 4096, 0u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    expect_nothing_held();
}

TEST_F(Prepare, TheFirstClipSetsFrameTimeAndStandard)
{
    fixtures::avi_plan ntsc;
    ntsc.usec = 33367;
    ntsc.height = 480;
    add_clip(ntsc);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(dwFrameTime, 33367u);
    bool set_ntsc = false;
    for (const std::string& line : calls())
        set_ntsc |= line.starts_with("kdx_SetVideoStandard 1 1 ->");
    EXPECT_TRUE(set_ntsc);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
}

TEST_F(Prepare, TheDebugLogMarksThePreparationAndReconcilesEveryEntry)
{
    add_clip();
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    std::ifstream in(vadiru_test::profile_file("Quillo_DEBUG.log"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const size_t start = log.find("CachePrepare ********************************************************");
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(log.find("Video   0: Frames", start), std::string::npos);
    EXPECT_NE(log.find("Video   1: Frames", start), std::string::npos);
}

// ---- progress ---------------------------------------------------------------------

std::vector<uint32_t> progress_seen;
void VADIRU_CALL record_progress(uint32_t user, uint32_t percent)
{
    EXPECT_EQ(user, 77u);
    progress_seen.push_back(percent);
}

class Progress : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        progress_seen.clear();
        PlayProperties props{sizeof(PlayProperties), 0, 0, 0, nullptr, record_progress, 77};
        ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
    }
};

TEST_F(Progress, IsCalledOncePerEntry)
{
    for (int i = 0; i < 3; ++i)
        add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(progress_seen, (std::vector<uint32_t>{33, 66, 100}));
}

TEST_F(Progress, ASingleEntryReportsAHundred)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(progress_seen, (std::vector<uint32_t>{100}));
}

// The failing entry's progress comes before the release; the first entry's
// open file goes back with the release.
TEST_F(Progress, AFailingSecondEntryStillReportsItsShare)
{
    add_clip();
    const std::string second = add_clip();
    add_clip();
    ASSERT_EQ(std::remove(second.c_str()), 0);
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(progress_seen, (std::vector<uint32_t>{33, 66}));
    EXPECT_EQ(last_report(), std::make_pair(3u, 100u));
    EXPECT_EQ(playList[0].aviFile.hFile, nullptr);
    EXPECT_EQ(dwFileCount, 3u); // a failed Prepare keeps the list
    expect_nothing_held();
}

// ---- every failure gives everything back --------------------------------------------

struct board_fault {
    const char* fail;
    uint32_t loc;
};

class BoardFault : public PlaybackTest, public ::testing::WithParamInterface<board_fault> {};

TEST_P(BoardFault, LeavesNothingHeld)
{
    add_clip();
    add_clip();
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", GetParam().fail), 1u) << kdxsim_last_problem();
    EXPECT_EQ(zkAVIPlay_Prepare(1), 0u);
    EXPECT_EQ(last_report(), std::make_pair(GetParam().loc, 10001u));
    EXPECT_EQ(bPrepared, 0u);
    expect_nothing_held();
    PlayStatus status{};
    ASSERT_EQ(zkAVIPlay_GetStatus(1, &status), 1u);
    EXPECT_EQ(status.dwErrorCode, 10001u);

    // And the board is usable again.
    kdxsim_set("KDXSIM_FAIL", nullptr);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u) << last_report().first;
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    expect_nothing_held();
}

INSTANTIATE_TEST_SUITE_P(Cases, BoardFault,
                         ::testing::Values(board_fault{"kdx_Decoder_Open:1", 74},
                                           board_fault{"kdx_PrepareBuffer:1", 160},
                                           board_fault{"kdx_Decoder_PrepareCache:1", 75},
                                           board_fault{"kdx_Decoder_PrepareCache:2", 80},
                                           board_fault{"kdx_Decoder_PrepareCache:36", 80},
                                           board_fault{"kdx_AudioPlay_Open:1", 77},
                                           board_fault{"kdx_AudioPlay_Begin:1", 78},
                                           board_fault{"kdx_AudioPlay_Prepare:1", 79},
                                           board_fault{"kdx_AudioPlay_Prepare:11", 79},
                                           board_fault{"kdx_AudioPlay_Prepare:35", 79}),
                         [](const auto& test) { return playback_test::case_name(test.param.fail); });

// Every driver call a Prepare makes, found in the call log of one that
// succeeds, fails in turn.
TEST_F(Prepare, EveryBoardCallFailingInTurnLeavesNothingHeld)
{
    const size_t before = calls().size();
    add_clip();
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    std::vector<std::string> made;
    const std::vector<std::string> lines = calls();
    for (size_t i = before; i < lines.size(); ++i)
        made.push_back(lines[i].substr(0, lines[i].find(' ')));
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    ASSERT_GT(made.size(), 70u);

    std::map<std::string, uint32_t> seen;
    for (const std::string& name : made) {
        const std::string fault = name + ":" + std::to_string(++seen[name]);
        add_clip();
        add_clip();
        ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", fault.c_str()), 1u) << kdxsim_last_problem();
        const uint32_t prepared = zkAVIPlay_Prepare(1);
        kdxsim_set("KDXSIM_FAIL", nullptr);
        if (prepared == 1) {
            // Only the calls whose answers the engine does not rely on may fail
            // without failing Prepare: the video standard, the display's size and
            // the output rectangle, and one look at the still frame.
            EXPECT_TRUE(name.find("VideoStandard") != std::string::npos || name == "kdx_GetVideoDimension" ||
                        name == "kdx_SetVideoOutputRect" || name == "kdx_UpdateBuffer")
                << fault;
            ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
        } else {
            EXPECT_EQ(last_report().second, 10001u) << fault;
            PlayListEmpty();
        }
        expect_nothing_held();
        if (HasFailure())
            FAIL() << "after " << fault;
    }
}

// Allocation n fails, for every n until Prepare succeeds.
TEST_F(Prepare, EachFailedAllocationLeavesNothingHeld)
{
    add_clip();
    add_clip();
    uint32_t n = 1;
    for (; n < 40; ++n) {
        plat::hooks::inject_failure(plat::hooks::op::vm_alloc, n, false, 12);
        const uint32_t prepared = zkAVIPlay_Prepare(1);
        plat::hooks::clear_failures();
        if (prepared == 1)
            break;
        EXPECT_EQ(last_report().second, 1u) << "allocation " << n;
        expect_nothing_held();
    }
    EXPECT_GT(n, 5u); // caches, slots, scrubbing buffer, audio, frame table, index buffers
    EXPECT_LT(n, 40u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    expect_nothing_held();
}

TEST_F(Prepare, AHundredCyclesHoldNothing)
{
    for (int cycle = 0; cycle < 100; ++cycle) {
        add_clip();
        add_clip();
        ASSERT_EQ(zkAVIPlay_Prepare(1), 1u) << "cycle " << cycle;
        ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
        ASSERT_EQ(dwVideoIdxBufs.load() + dwAudioIdxBufs.load() + dwSlotsPrepared.load(), 0u) << "cycle " << cycle;
        // The debug log is written anew, whole, for each line: begun afresh,
        // every cycle costs what the first did.
        std::filesystem::remove(vadiru_test::profile_file("Quillo_DEBUG.log"));
    }
    expect_nothing_held();
}

} // namespace
