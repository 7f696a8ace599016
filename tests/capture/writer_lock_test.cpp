// The writer's wait not ended in time fails the write with a report. The
// writer thread writes without the lock; here it writes into a pipe that
// nobody reads, so its write blocks, the cache fills and the producer's wait
// for room runs out (Linux).
#include "capture/file_writer.h"
#include "writer_end.h"
#include "capture/page_buffer.h"
#include "capture_test.h"
#include "frame/timeouts.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace capture_test {
namespace {

class WriterLock : public vadiru_test::AttachedTest {};

// True once the pipe holds as much as it can take (bounded, so a writer
// that never writes fails the test instead of hanging it).
bool pipe_fills(int reader)
{
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    for (int i = 0; i < 10000; ++i) {
        int held = 0;
        if (ioctl(reader, FIONREAD, &held) == 0 && held >= capacity)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(WriterLock, ExpiredLockWaitFailsTheWriteWithAReport)
{
    const std::string fifo = vadiru_test::scratch_dir("lock") + "/pipe.avi";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    set_timeout(timeout::capture_lock_wait, 50);

    PageBuffer cache, piece;
    ASSERT_TRUE(cache.Allocate(1024 * 1024));
    ASSERT_TRUE(piece.Allocate(256 * 1024));
    std::memset(piece.Data(), 'p', piece.Size());
    auto writer = make_writer();
    ASSERT_EQ(writer->Init(), 1u);
    writer->SetThreadedBlock(64 * 1024);
    ASSERT_EQ(writer->SetThreaded(cache.Data(), cache.Size(), 2), 1u);
    ASSERT_EQ(writer->Open(fifo.c_str()), 1u);
    // More than the pipe holds: the writer thread's write blocks once the
    // pipe is full; on a busy machine the thread may not have got there yet.
    ASSERT_EQ(writer->Write(piece.Data(), piece.Size(), 0), 1u);
    ASSERT_TRUE(pipe_fills(reader));
    // The pause between writes gives the writer thread its turn between
    // them.
    bool failed = false;
    for (int i = 0; i < 400 && !failed; ++i) {
        failed = writer->Write(piece.Data(), 4096, 0) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 339u);
    EXPECT_EQ(ErrorSnapshot().dwError, VADIRU_ERR_CAP_FILE_WRITE);
    // The pipe is read again: the writer drains, closes and ends.
    set_timeout(timeout::capture_lock_wait, 5000);
    fcntl(reader, F_SETFL, 0);
    std::thread drain([reader] {
        char sink[65536];
        while (read(reader, sink, sizeof sink) > 0) {
        }
    });
    writer.reset();
    drain.join();
    close(reader);
}

} // namespace
} // namespace capture_test
