// AllocateOnce: the caches and their registrations made at attach, reused by
// every preparation, given back at detach.
#include "frame/memory.h"
#include "frame/errors.h"
#include "frame/settings.h"
#include "frame/state.h"
#include "playback/caches.h"
#include "playback/engine_state.h"
#include "playback/playback_test.h"

namespace {

using playback_test::board_held;
using playback_test::PlaybackTest;

class AllocateOnce : public PlaybackTest {
protected:
    std::string extra_settings() const override { return "AllocateOnce=1\n"; }
};

TEST_F(AllocateOnce, AttachRegistersTheCachesOnce)
{
    EXPECT_EQ(board_held().decoder_registrations, 37u);
    // Init forgets pAviCache; the block stays.
    ASSERT_NE(OnceAviCache(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(OnceAviCache()) % 4096, 0u);
    EXPECT_GE(OnceWavCache(), OnceAviCache() + settings.DefaultAVICacheSize);
}

TEST_F(AllocateOnce, PlayListsReuseTheBlocksAndRegistrations)
{
    add_clip();
    PlayProperties props{sizeof(PlayProperties), 0, 4194304, 0, nullptr, nullptr, 0};
    ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u) << ErrorSnapshot().dwLocation;
    uint8_t* const cache = pAviCache;
    EXPECT_EQ(dwAviCacheSize, settings.DefaultAVICacheSize); // the wish is ignored
    EXPECT_EQ(board_held().decoder_registrations, 37u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(board_held().decoder_registrations, 37u);

    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(pAviCache, cache);
    EXPECT_EQ(board_held().decoder_registrations, 37u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(MemBlocksHeld(), blocks_at_attach_);
}

// Init clears the resource record and Prepare changes the decoder handle;
// detach still gives back all that attach registered.
TEST_F(AllocateOnce, DetachReleasesWhatAttachRegistered)
{
    add_clip();
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    const uint32_t blocks = MemBlocksHeld();
    vadiru_process_detach();
    EXPECT_EQ(board_held().decoder_registrations, 0u);
    EXPECT_EQ(MemBlocksHeld(), blocks - 3); // the slots, the one block, the scrubbing buffer
    vadiru_process_attach(nullptr);
}

TEST_F(AllocateOnce, AFailedAttachGivesBackWhatItTook)
{
    vadiru_process_detach();
    const uint32_t blocks = MemBlocksHeld();
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Decoder_PrepareCache:3"), 1u);
    vadiru_process_attach(nullptr);
    EXPECT_EQ(dwAttachStatus, attach_allocate_once);
    EXPECT_EQ(board_held().decoder_registrations, 0u);
    EXPECT_EQ(MemBlocksHeld(), blocks);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 0);
    kdxsim_set("KDXSIM_FAIL", nullptr);
}

} // namespace
