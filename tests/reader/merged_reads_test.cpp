// The reads in flight start at one block and grow to several blocks while
// the board drains the ring faster than the disk fills it; the ring still
// holds the file's bytes in the file's order, and every fill starts again
// at one block. The test's thread runs the reader as the playback thread
// does, workers and all; a stalled read stands in for a slow disk.
#include "ring_reads.h"

#include <thread>

namespace engine_test {
namespace {

// What a read may span at most: an eighth of the 4 MB ring.
constexpr uint32_t largest_read = 512 * 1024;

// The big clip with larger pictures: reads of several blocks go on well
// past the fill.
clip long_clip()
{
    clip c = big_clip();
    c.recipe.quality = 100;
    return c;
}

class MergedReads : public RingReadsTest {
protected:
    clip read_clip() const override { return long_clip(); }

    // One read stalls while the board takes all the others brought: a step
    // then finds the ring drained with a read still out.
    static void drain_behind_a_stalled_read(PlayListEntry& e)
    {
        take_all_but_last(e);
        plat::hooks::stall_read(1);
        ReadAviStep();
        for (int i = 0; i < 2000000 && (plat::hooks::stalled_reads() != 1 || ReadsInFlight() != 1); ++i)
            std::this_thread::yield();
        ASSERT_EQ(plat::hooks::stalled_reads(), 1u);
        ReadAviStep();
        take_all_but_last(e);
        ReadAviStep();
        plat::hooks::release_reads();
        SettleReads();
        ASSERT_EQ(bPlayError.load(), 0u);
    }
};

TEST_F(MergedReads, ReadsGrowWhileTheRingRunsDryAndKeepTheFilesBytes)
{
    PlayListEntry& e = playList[0];
    for (int i = 0; i < 3; ++i)
        drain_behind_a_stalled_read(e);
    take_all_but_last(e);
    // The step's first read stalls, so that none of its reads is booked
    // (reads are booked in the order issued) before their sizes are seen.
    plat::hooks::stall_read(1);
    ReadAviStep();
    EXPECT_GT(BytesPending(), ReadsPending() * dwAviBlockSize) << "a read spans several blocks";
    EXPECT_LE(BytesPending(), ReadsPending() * largest_read);
    plat::hooks::release_reads();
    SettleReads();
    expect_ring_holds_the_file(e);
    for (uint32_t steps = 0; e.pb.run.read.bRun != 0 && steps < 10000; ++steps) {
        take_all_but_last(e);
        ReadAviStep();
        EXPECT_LE(BytesPending(), ReadsPending() * largest_read);
        SettleReads();
        ASSERT_EQ(bPlayError.load(), 0u);
        // Unbuffered reads land on 4096 boundaries, up to the window's end.
        if (e.pb.run.read.bRun != 0) {
            ASSERT_EQ(e.pb.ring.dwReadOffs % ring_align, 0u) << "step " << steps;
        }
    }
    EXPECT_EQ(ReadsPending(), 0u);
    expect_ring_holds_the_file(e);
    EXPECT_GE(e.pb.ring.dwPosZ + 1, e.pb.ring.dwMaxFilePosReal);
    EXPECT_EQ(e.aviFile.hFile, nullptr) << "the file closes after its last read";
}

// A board that takes a little more than three blocks a step leaves free
// runs between one block and a grown read: reads still take whole blocks,
// so that the next lands on a 4096 boundary.
TEST_F(MergedReads, AReadOfSeveralBlocksTakesWholeBlocks)
{
    PlayListEntry& e = playList[0];
    auto& ring = e.pb.ring;
    for (int i = 0; i < 3; ++i)
        drain_behind_a_stalled_read(e);
    const uint32_t taken = 3 * dwAviBlockSize + 3000;
    for (uint32_t steps = 0; e.pb.run.read.bRun != 0 && steps < 200; ++steps) {
        if (ring.dwPosZ - ring.dwPosA > taken) {
            ring.dwPlayOffs = RingAdvance(ring.dwPlayOffs, taken, dwAviCacheSize);
            ring.dwPosA += taken;
        }
        ReadAviStep();
        SettleReads();
        ASSERT_EQ(bPlayError.load(), 0u);
        if (e.pb.run.read.bRun != 0) {
            ASSERT_EQ(ring.dwReadOffs % ring_align, 0u) << "step " << steps;
        }
    }
    expect_ring_holds_the_file(e);
}

TEST_F(MergedReads, AFillStartsTheReadsAgainAtOneBlock)
{
    PlayListEntry& e = playList[0];
    for (int i = 0; i < 3; ++i)
        drain_behind_a_stalled_read(e);
    EndReads();
    ASSERT_EQ(FillCaches(), 0u);
    BeginReads();
    take_all_but_last(e);
    EXPECT_EQ(ReadAviStep(), reads_in_flight * dwAviBlockSize);
    SettleReads();
    expect_ring_holds_the_file(e);
}

} // namespace
} // namespace engine_test
