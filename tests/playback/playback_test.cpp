#include "playback/playback_test.h"

#include "fixtures/riff_bytes.h"
#include "frame/errors.h"
#include "frame/memory.h"
#include "frame/state.h"
#include "playback/engine_state.h"

#include <fstream>

namespace playback_test {

void PlaybackTest::before_attach()
{
    kdxsim_reset();
    kdxsim_set("KDXSIM_SPEED", "max");
    kdxsim_set("KDXSIM_TRACE_DIR", vadiru_test::scratch_dir("trace").c_str());
    // The first of two equal keys counts: the test's own come first.
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\n" + extra_settings() +
                                                     "AllocateOnce=0\nNoScrubbingBuffer=0\nUnbufferedRead=0\n"
                                                     "CloseFiles=0\nDebugLogFile=1\n");
}

void PlaybackTest::SetUp()
{
    AttachedTest::SetUp();
    blocks_at_attach_ = MemBlocksHeld();
    ASSERT_EQ(dwAttachStatus, attach_ok);
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
}

void PlaybackTest::TearDown()
{
    kdxsim_set("KDXSIM_FAIL", nullptr);
    if (bInitialized)
        zkAVIPlay_GoodBye(1);
    kdxsim_reset(); // closes the trace, so that a passed test's folder can go (Windows)
    AttachedTest::TearDown();
}

std::string PlaybackTest::add_clip(const fixtures::avi_plan& plan)
{
    const std::string path = vadiru_test::scratch_dir("clips") + "/clip" + std::to_string(clips_++) + ".avi";
    fixtures::write_file(path, fixtures::build_avi(plan));
    EXPECT_EQ(zkAVIPlay_AddFile(1, path.c_str(), 0), 1u) << path;
    return path;
}

void PlaybackTest::expect_nothing_held() const
{
    EXPECT_EQ(dwResourceState.load(), 0u);
    EXPECT_EQ(dwAudioHdrsPrepared.load(), 0u);
    EXPECT_EQ(dwSlotsPrepared.load(), 0u);
    EXPECT_EQ(dwVideoIdxBufs.load(), 0u);
    EXPECT_EQ(dwAudioIdxBufs.load(), 0u);
    const kdxsim_held board = board_held();
    EXPECT_EQ(board.decoder_open, 0u);
    EXPECT_EQ(board.decoder_registrations, 0u);
    EXPECT_EQ(board.audio_out_open, 0u);
    EXPECT_EQ(board.audio_headers_prepared, 0u);
    EXPECT_EQ(MemBlocksHeld(), blocks_at_attach_);
}

std::vector<std::string> PlaybackTest::calls() const
{
    std::ifstream in(vadiru_test::scratch_dir("trace") + "/calls.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::pair<uint32_t, uint32_t> PlaybackTest::last_report()
{
    const ErrorInfoEx e = ErrorSnapshot();
    return {e.dwLocation, e.dwError};
}

kdxsim_held board_held()
{
    kdxsim_held held{};
    kdxsim_get_held(&held);
    return held;
}

std::string case_name(const char* name)
{
    std::string out;
    for (const char* p = name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            out += *p;
    }
    return out;
}

} // namespace playback_test
