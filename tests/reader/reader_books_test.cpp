// What the reader's books say the ring holds is what it holds, also when
// playback has taken every byte held but the last before the next read: the
// books once took that meeting of the positions for a clip just reached and
// moved the window's end one byte back, so that the clip's last unbuffered
// read came one byte off the sector.
#include "big_clip.h"

#include "frame/errors.h"
#include "frame/settings.h"
#include "playback/cache_reader.h"
#include "playback/engine_harness.h"
#include "playback/engine_state.h"
#include "playback/ring.h"

namespace engine_test {
namespace {

class ReaderBooks : public EngineTest {
protected:
    // Bytes from the play offset to the write offset; the ring is never
    // empty here, so a meeting means full.
    static uint32_t ring_held(const PlayListEntry& e)
    {
        const auto& ring = e.pb.ring;
        const uint32_t held = (ring.dwReadOffs + dwAviCacheSize - ring.dwPlayOffs) % dwAviCacheSize;
        return held == 0 ? dwAviCacheSize : held;
    }

    // As the playback thread's retiring does it: the bytes up to the last
    // held one are given back.
    static void take_all_but_last(PlayListEntry& e)
    {
        auto& ring = e.pb.ring;
        ring.dwPlayOffs = RingAdvance(ring.dwPlayOffs, ring.dwPosZ - ring.dwPosA, dwAviCacheSize);
        ring.dwPosA = ring.dwPosZ;
    }
};

// The list is prepared and never played: the test's thread runs the reader
// as the playback thread would.
TEST_F(ReaderBooks, PlaybackThatTookEveryByteHeldKeepsTheWindowsEnd)
{
    ASSERT_TRUE(add({big_clip()}));
    ASSERT_TRUE(prepare());
    ASSERT_EQ(settings.UnbufferedRead, 1u);
    PlayListEntry& e = playList[0];
    auto& ring = e.pb.ring;
    ASSERT_EQ(ring.dwPosZ - ring.dwPosA + 1, ring_held(e));
    uint32_t reads = 0;
    while (e.pb.run.read.bRun != 0 && reads < 1000) {
        take_all_but_last(e);
        ASSERT_NE(ReadAviStep(), 0u) << "read " << reads;
        ASSERT_EQ(bPlayError.load(), 0u) << "read " << reads << ", error " << ErrorSnapshot().dwLocation;
        ++reads;
        ASSERT_EQ(ring.dwPosZ - ring.dwPosA + 1, ring_held(e)) << "read " << reads;
    }
    EXPECT_EQ(e.pb.run.read.bRun, 0u);
    EXPECT_GT(reads, 1u);
    // The window is held to its end: the last frame lies inside it.
    EXPECT_GE(ring.dwPosZ + 1, ring.dwMaxFilePosReal);
}

} // namespace
} // namespace engine_test
