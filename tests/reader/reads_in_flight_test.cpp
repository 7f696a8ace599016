// Several AVI reads in flight: however they finish, the ring holds the
// file's bytes in the file's order, and only what has come in counts; a read
// that fails in flight ends playback as a synchronous one did. The test's
// thread runs the reader as the playback thread does, workers and all.
#include "ring_reads.h"

#include "frame/errors.h"
#include "frame/settings.h"

#include <thread>

namespace engine_test {
namespace {

class ReadsInFlight : public RingReadsTest {
protected:
    // Until only the stalled read is still out.
    static void wait_for_all_but_the_stalled()
    {
        for (int i = 0; i < 2000000 && (plat::hooks::stalled_reads() != 1 || ::ReadsInFlight() != 1); ++i)
            std::this_thread::yield();
        ASSERT_EQ(plat::hooks::stalled_reads(), 1u);
        ASSERT_EQ(::ReadsInFlight(), 1u);
    }
};

TEST_F(ReadsInFlight, ReadsFinishingOutOfOrderAreBookedInTheOrderIssued)
{
    PlayListEntry& e = playList[0];
    auto& ring = e.pb.ring;
    take_all_but_last(e);
    const uint32_t held = ring.dwPosZ;
    // Whichever read the disk answers first stalls; those after it come in.
    plat::hooks::stall_read(1);
    ASSERT_EQ(ReadAviStep(), reads_in_flight * dwAviBlockSize);
    wait_for_all_but_the_stalled();
    // The books take the reads before the stalled one and stop there; the
    // step issues as many new reads as it booked.
    const uint32_t asked = ReadAviStep();
    const uint32_t booked = ring.dwPosZ;
    EXPECT_EQ((booked - held) % dwAviBlockSize, 0u);
    EXPECT_LT(booked - held, reads_in_flight * dwAviBlockSize);
    EXPECT_EQ(asked, booked - held);
    EXPECT_EQ(ReadsPending(), reads_in_flight);
    expect_ring_holds_the_file(e);
    plat::hooks::release_reads();
    SettleReads();
    EXPECT_EQ(ring.dwPosZ, booked + reads_in_flight * dwAviBlockSize);
    expect_ring_holds_the_file(e);
    // And so on to the window's end.
    for (uint32_t steps = 0; e.pb.run.read.bRun != 0 && steps < 10000; ++steps) {
        take_all_but_last(e);
        ReadAviStep();
        SettleReads();
        ASSERT_EQ(bPlayError.load(), 0u);
    }
    SettleReads();
    EXPECT_EQ(ReadsPending(), 0u);
    EXPECT_GE(ring.dwPosZ + 1, ring.dwMaxFilePosReal);
    expect_ring_holds_the_file(e);
    EXPECT_EQ(e.aviFile.hFile, nullptr) << "the file closes after its last read";
}

TEST_F(ReadsInFlight, AReadFailingInFlightEndsPlaybackAfterTheBytesBeforeIt)
{
    PlayListEntry& e = playList[0];
    auto& ring = e.pb.ring;
    take_all_but_last(e);
    const uint32_t held = ring.dwPosZ;
    bRunning = 1;
    plat::hooks::inject_failure(plat::hooks::op::file_read, 2, false, 5);
    // The failure may come in within the step that issues the reads, which
    // then answers 0 as a failed step does.
    ReadAviStep();
    SettleReads();
    EXPECT_EQ(bPlayError.load(), 1u);
    EXPECT_EQ(bRunning.load(), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 315u);
    EXPECT_EQ(e.pb.run.read.bRun, 0u);
    EXPECT_EQ(e.aviFile.hFile, nullptr);
    EXPECT_EQ(ReadsPending(), 0u);
    // Whole reads before the failed one, the bytes they brought.
    EXPECT_LT(ring.dwPosZ, held + reads_in_flight * dwAviBlockSize);
    EXPECT_EQ((ring.dwPosZ - held) % dwAviBlockSize, 0u);
    expect_ring_holds_the_file(e);
    EXPECT_EQ(ReadAviStep(), 0u);
}

} // namespace
} // namespace engine_test
