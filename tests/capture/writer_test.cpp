// CaptureFileWriter in its three modes: what reaches the file, in which
// system writes, and how failures come back to the producer.
#include "capture/file_writer.h"
#include "platform/hooks.h"
#include "writer_end.h"
#include "capture/page_buffer.h"
#include "capture_test.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace capture_test {
namespace {

constexpr uint32_t KB = 1024;
constexpr uint32_t block_size = 64 * KB;
constexpr uint32_t cache_size = 512 * KB;

struct observed_write {
    uint32_t length;
    bool from_block;
    bool operator==(const observed_write&) const = default;
};

std::mutex observed_lock;
std::vector<observed_write> observed;

void observe(uint32_t length, bool from_block)
{
    std::lock_guard<std::mutex> hold(observed_lock);
    observed.push_back({length, from_block});
}

std::vector<observed_write> writes()
{
    std::lock_guard<std::mutex> hold(observed_lock);
    return observed;
}

enum class mode { direct, blocked, threaded };

struct mode_case {
    const char* name;
    mode m;
    friend void PrintTo(const mode_case& c, std::ostream* out) { *out << c.name; }
};

class WriterTest : public vadiru_test::AttachedTest {
protected:
    void SetUp() override
    {
        AttachedTest::SetUp();
        observed.clear();
        CaptureFileWriter::SetWriteObserver(observe);
        ASSERT_TRUE(block.Allocate(block_size));
        ASSERT_TRUE(cache.Allocate(cache_size));
        writer = make_writer();
        ASSERT_EQ(writer->Init(), 1u);
        writer->SetThreadedBlock(block_size);
        path = vadiru_test::scratch_dir("w") + "/file.avi";
    }
    void TearDown() override
    {
        writer.reset();
        CaptureFileWriter::SetWriteObserver(nullptr);
        AttachedTest::TearDown();
    }
    void set_mode(mode m)
    {
        switch (m) {
        case mode::direct: ASSERT_EQ(writer->SetDirect(), 1u); break;
        case mode::blocked: ASSERT_EQ(writer->SetBlocked(block.Data(), block_size), 1u); break;
        case mode::threaded: ASSERT_EQ(writer->SetThreaded(cache.Data(), cache_size, 2), 1u); break;
        }
    }
    // A piece of length bytes of one value, in page-aligned memory.
    const uint8_t* piece(uint32_t length, char fill)
    {
        pieces.push_back(std::make_unique<PageBuffer>());
        PageBuffer& p = *pieces.back();
        EXPECT_TRUE(p.Allocate(length));
        std::memset(p.Data(), fill, length);
        return p.Data();
    }

    PageBuffer block, cache;
    std::vector<std::unique_ptr<PageBuffer>> pieces;
    writer_ptr writer;
    std::string path;
};

TEST_F(WriterTest, BlockedModeWritesWholeBlocksAndCoveredBlocksStraightFromThePiece)
{
    set_mode(mode::blocked);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'h'), 4096, 0), 1u);
    ASSERT_EQ(writer->Write(piece(200704, 'c'), 200704, 0), 1u);
    EXPECT_EQ(writer->Position(), 204800u);
    ASSERT_EQ(writer->Close(), 1u);
    const std::vector<observed_write> expected = {
        {65536, true}, {65536, false}, {65536, false}, {8192, true}};
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(read_file(path), std::string(4096, 'h') + std::string(200704, 'c'));
}

TEST_F(WriterTest, DirectModeWritesEachPieceAtOnce)
{
    set_mode(mode::direct);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'a'), 4096, 0), 1u);
    ASSERT_EQ(writer->Write(piece(12288, 'b'), 12288, 0), 1u);
    ASSERT_EQ(writer->Close(), 1u);
    const std::vector<observed_write> expected = {{4096, false}, {12288, false}};
    EXPECT_EQ(writes(), expected);
}

class WriterModes : public WriterTest, public ::testing::WithParamInterface<mode_case> {};

// The index, a rewind, the final header: the header lands at offset 0 alone
// and everything before it is in place.
TEST_P(WriterModes, HeaderAfterRewindLandsAtOffsetZeroAlone)
{
    set_mode(GetParam().m);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'p'), 4096, 1), 1u);
    ASSERT_EQ(writer->Write(piece(8192, 'a'), 8192, 1), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'i'), 4096, 0), 1u);
    ASSERT_EQ(writer->Rewind(), 1u);
    EXPECT_EQ(writer->Position(), 0u);
    ASSERT_EQ(writer->Write(piece(4096, 'h'), 4096, 0), 1u);
    ASSERT_EQ(writer->Close(), 1u);
    EXPECT_EQ(read_file(path), std::string(4096, 'h') + std::string(8192, 'a') + std::string(4096, 'i'));
}

// A long file's index can be larger than the whole ring cache.
TEST_P(WriterModes, PieceLargerThanTheCacheReachesTheFile)
{
    set_mode(GetParam().m);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'h'), 4096, 0), 1u);
    ASSERT_EQ(writer->Write(piece(2 * cache_size, 'x'), 2 * cache_size, 0), 1u);
    ASSERT_EQ(writer->Close(), 1u);
    EXPECT_EQ(read_file(path), std::string(4096, 'h') + std::string(2 * cache_size, 'x'));
    for (const observed_write& w : writes())
        EXPECT_EQ(w.length % 4096, 0u);
}

// A full disk: the write fails, in threaded mode at the producer's next
// write or flush, with the system's code.
TEST_P(WriterModes, FailedSystemWriteReachesTheProducer)
{
    set_mode(GetParam().m);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    plat::hooks::inject_failure(plat::hooks::op::file_write, 1, true, ENOSPC);
    const uint8_t* data = piece(block_size, 'd');
    bool failed = false;
    for (int i = 0; i < 20 && !failed; ++i)
        failed = writer->Write(data, block_size, 0) == 0;
    if (!failed)
        failed = writer->Flush() == 0;
    EXPECT_TRUE(failed);
    EXPECT_EQ(writer->SysError(), uint32_t(ENOSPC));
    EXPECT_EQ(writer->Write(data, block_size, 0), 0u);
    plat::hooks::clear_failures();
}

INSTANTIATE_TEST_SUITE_P(Modes, WriterModes,
                         ::testing::Values(mode_case{"direct", mode::direct}, mode_case{"blocked", mode::blocked},
                                           mode_case{"threaded", mode::threaded}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WriterTest, ThreadedModeWritesBlocksAndTheRemainderOnFlush)
{
    set_mode(mode::threaded);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(writer->Write(piece(4096, char('a' + i % 26)), 4096, 1), 1u);
    ASSERT_EQ(writer->Flush(), 1u);
    uint32_t total = 0;
    for (const observed_write& w : writes()) {
        EXPECT_LE(w.length, block_size);
        total += w.length;
    }
    EXPECT_EQ(total, 40u * 4096);
    ASSERT_EQ(writer->Close(), 1u);
}

// A piece of exactly the free room does not fit: the cache drains first.
TEST_F(WriterTest, ThreadedPieceOfExactlyTheFreeRoomWaitsForTheCacheToDrain)
{
    set_mode(mode::threaded);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'a'), 4096, 1), 1u);
    ASSERT_EQ(writer->Write(piece(cache_size - 4096, 'b'), cache_size - 4096, 1), 1u);
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().front(), (observed_write{4096, false}));
    ASSERT_EQ(writer->Close(), 1u);
    EXPECT_EQ(read_file(path), std::string(4096, 'a') + std::string(cache_size - 4096, 'b'));
}

TEST_F(WriterTest, ModeCannotChangeWhileAFileIsOpen)
{
    set_mode(mode::blocked);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    EXPECT_EQ(writer->SetThreaded(cache.Data(), cache_size, 2), 0u);
    EXPECT_EQ(writer->SetDirect(), 0u);
    ASSERT_EQ(writer->Write(piece(4096, 'a'), 4096, 0), 1u);
    EXPECT_TRUE(writes().empty()); // still gathering in the staging block
    ASSERT_EQ(writer->Close(), 1u);
    EXPECT_EQ(writes(), (std::vector<observed_write>{{4096, true}}));
}

// The writer thread ends on destroy whatever the mode, so unpreparation
// never hangs on it.
TEST_P(WriterModes, DestroyEndsTheWriterThread)
{
    set_mode(GetParam().m);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    ASSERT_EQ(writer->Write(piece(4096, 'a'), 4096, 1), 1u);
    writer.reset(); // closes the file, flushing it
    EXPECT_EQ(read_file(path), std::string(4096, 'a'));
}

// A write of the writer thread that does not return: the producer's wait
// runs out once and is not waited out again; End gives up on the thread
// within its bound and hands it the writer, its file and its cache, which
// it writes out, closes and frees itself once the write returns.
TEST_F(WriterTest, StalledThreadIsHandedTheWriterAndItsCache)
{
    scoped_timeout lock_wait(timeout::capture_lock_wait, 200);
    scoped_timeout thread_end(timeout::capture_thread_end, 200);
    clock_driver clock;
    clock.fast();
    PageBuffer* owned = NewPageBuffer(cache_size);
    PageBuffer* no_block = nullptr;
    ASSERT_NE(owned, nullptr);
    ASSERT_EQ(writer->SetThreaded(owned->Data(), cache_size, 2), 1u);
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    plat::hooks::stall_write(1);
    ASSERT_EQ(writer->Write(piece(2 * block_size, 's'), 2 * block_size, 0), 1u);
    ASSERT_TRUE(eventually([] { return plat::hooks::stalled_writes() == 1; }, "no write stalled"));
    ASSERT_EQ(writer->Write(piece(4096, 't'), 4096, 0), 1u);
    EXPECT_EQ(writer->Flush(), 0u);
    const uint32_t moved = clock.moved();
    EXPECT_GE(moved, 200u);
    EXPECT_EQ(writer->Flush(), 0u);
    EXPECT_EQ(clock.moved(), moved) << "the stuck thread was waited for again";

    CaptureFileWriter* handed = writer.release();
    EXPECT_FALSE(CaptureFileWriter::End(handed, owned, no_block));
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(CaptureFileWriter::Lingering(), 1u);
    plat::hooks::release_writes();
    ASSERT_TRUE(eventually([] { return CaptureFileWriter::Lingering() == 0; }, "the writer thread did not return"));
    EXPECT_EQ(read_file(path), std::string(2 * block_size, 's') + std::string(4096, 't'));
}

} // namespace
} // namespace capture_test
