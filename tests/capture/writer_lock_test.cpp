// The writer's wait not ended in time fails the write with a report. The
// writer threads write without the lock; here their writes stall, the cache
// fills and the producer's wait for room runs out on the test's clock.
#include "capture/file_writer.h"
#include "capture/page_buffer.h"
#include "capture_test.h"
#include "platform/hooks.h"
#include "writer_end.h"

#include <cstring>

namespace capture_test {
namespace {

class WriterLock : public vadiru_test::AttachedTest {};

TEST_F(WriterLock, ExpiredLockWaitFailsTheWriteWithAReport)
{
    const std::string path = vadiru_test::scratch_dir("lock") + "/file.avi";
    scoped_timeout lock_wait(timeout::capture_lock_wait, 50);
    PageBuffer cache, piece;
    ASSERT_TRUE(cache.Allocate(1024 * 1024));
    ASSERT_TRUE(piece.Allocate(256 * 1024));
    std::memset(piece.Data(), 'p', piece.Size());
    writer_ptr writer = make_writer();
    ASSERT_EQ(writer->Init(), 1u);
    writer->SetThreadedBlock(64 * 1024);
    ASSERT_EQ(writer->SetThreaded(cache.Data(), cache.Size(), 2), 1u);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    clock_driver clock;
    clock.fast();
    plat::hooks::stall_write(1);
    // More than the cache holds while nothing is written: the last piece
    // waits for room in vain.
    bool failed = false;
    for (int i = 0; i < 5 && !failed; ++i)
        failed = writer->Write(piece.Data(), piece.Size(), 0) == 0;
    EXPECT_TRUE(failed);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 339u);
    EXPECT_EQ(ErrorSnapshot().dwError, VADIRU_ERR_CAP_FILE_WRITE);
    // The write returns: the writer drains, closes and ends.
    plat::hooks::release_writes();
}

} // namespace
} // namespace capture_test
